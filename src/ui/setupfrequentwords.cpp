/*
 * Offers the choice of frequent words first and, once showCounts has been given a store, lists its
 * counts per language. Until then only the check box exists and the other control pointers are
 * null, so _refresh and _ask may run only after showCounts. The list, the summary and the button
 * state are rebuilt by _refresh from the store for the language selected. Forgetting goes from the
 * button to a question, then to forget(), which resets the store and refreshes.
 */
#include "setupfrequentwords.h"

#include "frequentwords.h"
#include "setupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace orvanel {

SetupFrequentWords::SetupFrequentWords(QWidget *parent) : QGroupBox(QStringLiteral("Frequent words"), parent)
{
    setObjectName(QStringLiteral("frequentPart"));
    auto *form = new QFormLayout(this);
    _on = new QCheckBox(QStringLiteral("Frequent &words first"));
    _on->setObjectName(QStringLiteral("frequentWords"));
    _on->setAccessibleName(QStringLiteral("Frequent words first"));
    _on->setAccessibleDescription(QStringLiteral(
        "The category board starts with a category Frequent: the symbols the person chose most, most "
        "chosen first. Choices are counted on this computer only; the order changes only when Orvanel "
        "starts."));
    form->addRow(_on);
}

void SetupFrequentWords::showCounts(FrequentWords &frequent, const QString &language)
{
    // A second call is ignored, so the rows are added once and the first store and language stay.
    if (_frequent)
        return;
    // Kept as a plain pointer and used at each refresh, so the store must outlive this part.
    _frequent = &frequent;
    // The cast holds because the constructor installed a QFormLayout.
    auto *form = static_cast<QFormLayout *>(layout());
    _language = new QComboBox;
    _language->setObjectName(QStringLiteral("frequentLanguage"));
    _language->addItem(QStringLiteral("English"), QStringLiteral("english"));
    _language->addItem(QStringLiteral("Tamil"), QStringLiteral("tamil"));
    // An unknown language gives -1 from findData, and qMax turns that into 0, which is English.
    _language->setCurrentIndex(qMax(0, _language->findData(language)));
    setupform::addRow(form, QStringLiteral("Cou&nts for:"), _language);
    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("frequentList"));
    _list->setAccessibleDescription(QStringLiteral("Each symbol chosen, most chosen first, with how often"));
    // About six lines of text high; a longer list scrolls.
    _list->setMaximumHeight(fontMetrics().height() * 6);
    form->addRow(_list);
    _summary = new QLabel;
    _summary->setObjectName(QStringLiteral("frequentSummary"));
    _summary->setWordWrap(true);
    _summary->setTextFormat(Qt::PlainText);
    form->addRow(_summary);
    _forget = new QPushButton(QStringLiteral("Forget the co&unts…"));
    _forget->setObjectName(QStringLiteral("frequentForget"));
    _forget->setAccessibleDescription(
        QStringLiteral("Asks first; then every count of this language is gone"));
    form->addRow(_forget);
    // Connected only after the box is filled: adding the first entry already changes the index,
    // and _refresh would then use a list and a summary that do not exist yet.
    connect(_language, &QComboBox::currentIndexChanged, this, &SetupFrequentWords::_refresh);
    connect(_forget, &QPushButton::clicked, this, &SetupFrequentWords::_ask);
    _refresh();
}

bool SetupFrequentWords::isOn() const
{
    return _on->isChecked();
}

void SetupFrequentWords::setOn(bool on)
{
    _on->setChecked(on);
}

void SetupFrequentWords::_refresh()
{
    const QList<FrequentWords::Count> counts = _frequent->current(_language->currentData().toString());
    _list->clear();
    // Counts of 5 and 1 are listed as "5 times" and "once", and the summary reads 6 choices of 2
    // symbols.
    qint64 total = 0;
    for (const FrequentWords::Count &c : counts) {
        _list->addItem(c.count == 1 ? QStringLiteral("%1: once").arg(c.words)
                                    : QStringLiteral("%1: %2 times").arg(c.words).arg(c.count));
        total += c.count;
    }
    _summary->setText(
        counts.isEmpty()
            ? QStringLiteral("Nothing counted yet: the category board has no Frequent category.")
            : QStringLiteral("%1 choices of %2 symbols. The Frequent category follows these counts from "
                             "the next start of Orvanel.")
                  .arg(total)
                  .arg(counts.size()));
    // With nothing counted there is nothing to forget, so the question cannot be opened from the
    // button.
    _forget->setEnabled(!counts.isEmpty());
}

// The counts are the person's history: never forgotten unasked.
void SetupFrequentWords::_ask()
{
    auto *question = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Forget the counts?"),
        QStringLiteral(
            "Forget how often each %1 symbol was chosen? The Frequent category is gone from the next "
            "category board on, and counting starts again from nothing.")
            .arg(_language->currentText()),
        QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("forgetQuestion"));
    question->setTextFormat(Qt::PlainText);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *forget = question->addButton(QStringLiteral("&Forget them"), QMessageBox::AcceptRole);
    forget->setObjectName(QStringLiteral("forget"));
    QPushButton *keep = question->addButton(QStringLiteral("&Keep them"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keep"));
    // Enter and Escape both land on Keep, so the counts go only when Forget them is pressed on
    // purpose.
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    connect(question, &QMessageBox::buttonClicked, this, [this, forget](QAbstractButton *clicked) {
        // The captured button hides the method of the same name, hence this-> in the call below.
        if (clicked == forget)
            this->forget();
    });
    // The box is modal to its window, so the user cannot switch the language between the question
    // and forget(), which reads the language again.
    question->open();
}

void SetupFrequentWords::forget()
{
    // Before showCounts there is no store, and the language box read below does not exist either.
    if (!_frequent)
        return;
    const QString error = _frequent->reset(_language->currentData().toString());
    // Must come before the error text, because _refresh writes the summary and would overwrite it.
    _refresh();
    if (!error.isEmpty())
        _summary->setText(QStringLiteral("Not forgotten on the disk: %1.").arg(error));
}

} // namespace orvanel
