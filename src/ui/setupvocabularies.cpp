#include "setupvocabularies.h"

#include "setupform.h"
#include "setupimportoffer.h"
#include "vocabularyrecord.h"
#include "vocabularyservice.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

namespace orvanel {

SetupVocabularies::SetupVocabularies(VocabularyService &vocabularies, const QString &english, const QString &tamil,
                                     std::function<QString()> startLanguage, QWidget *parent)
    : QGroupBox(QStringLiteral("Vocabulary"), parent), _vocabularies(vocabularies),
      _startLanguage(std::move(startLanguage)), _savedEnglish(english), _savedTamil(tamil)
{
    auto *form = new QFormLayout(this);
    // The offer of a board file the app was opened with, shown above the list when there is one.
    _offer = new SetupImportOffer;
    form->addRow(_offer);
    connect(_offer, &SetupImportOffer::importAsked, this, &SetupVocabularies::importVocabulary);

    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("vocabularies"));
    _list->setAccessibleDescription(
        QStringLiteral("The built-in vocabulary and the ones imported from Open Board files, with their source and size"));
    _list->setMaximumHeight(fontMetrics().height() * 6);
    setupform::addRow(form, QStringLiteral("&Vocabularies:"), _list);
    _useForEnglish = new QComboBox;
    _useForEnglish->setObjectName(QStringLiteral("useForEnglish"));
    setupform::addRow(form, QStringLiteral("Use for &English:"), _useForEnglish);
    _useForTamil = new QComboBox;
    _useForTamil->setObjectName(QStringLiteral("useForTamil"));
    setupform::addRow(form, QStringLiteral("Use for &Tamil:"), _useForTamil);

    auto *row = new QHBoxLayout;
    const auto button = [&](const QString &text, const QString &name, const QString &accessible) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    QPushButton *importButton = button(QStringLiteral("&Import…"), QStringLiteral("importVocabulary"),
                                       QStringLiteral("Import a vocabulary from an Open Board file"));
    _removeButton = button(QStringLiteral("&Remove"), QStringLiteral("removeVocabulary"),
                           QStringLiteral("Remove the selected vocabulary"));
    QPushButton *exportButton = button(QStringLiteral("E&xport…"), QStringLiteral("exportVocabulary"),
                                       QStringLiteral("Export the selected vocabulary as an Open Board file"));
    row->addStretch();
    form->addRow(row);
    _reportText = new QLabel;
    _reportText->setObjectName(QStringLiteral("vocabularyReport"));
    _reportText->setWordWrap(true);
    // What a board file says (its names, its root) is shown as it is, never as markup.
    _reportText->setTextFormat(Qt::PlainText);
    _reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _reportText->setAccessibleName(QStringLiteral("Vocabulary report"));
    // A long import report scrolls in its own area, so the window keeps Save and Cancel on the
    // screen.
    _reportArea = new QScrollArea;
    _reportArea->setObjectName(QStringLiteral("vocabularyReportArea"));
    _reportArea->setWidgetResizable(true);
    _reportArea->setFrameShape(QFrame::NoFrame);
    _reportArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _reportArea->setWidget(_reportText);
    _reportArea->setMaximumHeight(fontMetrics().lineSpacing() * 8);
    _reportArea->hide();
    form->addRow(_reportArea);

    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import a vocabulary"), {},
                                                          QStringLiteral("Open Board files (*.obz *.obf *.zip);;All files (*)"));
        if (!file.isEmpty())
            importVocabulary(file);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export the vocabulary"),
                                                    QStringLiteral("orvanel.obz"),
                                                    QStringLiteral("Open Board files (*.obz)"));
        if (file.isEmpty())
            return;
        if (!file.endsWith(QLatin1String(".obz"), Qt::CaseInsensitive))
            file += QStringLiteral(".obz");
        exportVocabulary(file);
    });
    connect(_removeButton, &QPushButton::clicked, this, &SetupVocabularies::_remove);
    connect(_list, &QListWidget::currentRowChanged, this, [this](int current) { _removeButton->setEnabled(current > 0); });
    _refresh();
}

QString SetupVocabularies::choice(const QString &language) const
{
    return (language == QLatin1String("tamil") ? _useForTamil : _useForEnglish)->currentData().toString();
}

void SetupVocabularies::saved()
{
    _savedEnglish = choice(QStringLiteral("english"));
    _savedTamil = choice(QStringLiteral("tamil"));
}

// The list and both choices from the store, keeping what each choice shows where it still exists.
void SetupVocabularies::_refresh()
{
    const QString english = _useForEnglish->count() ? _useForEnglish->currentData().toString() : _savedEnglish;
    const QString tamil = _useForTamil->count() ? _useForTamil->currentData().toString() : _savedTamil;
    const QString selected = _list->currentItem() ? _list->currentItem()->data(Qt::UserRole).toString() : QString();
    _list->clear();
    _useForEnglish->clear();
    _useForTamil->clear();
    auto *builtin = new QListWidgetItem(QStringLiteral("Built-in: the vocabulary that comes with Orvanel"));
    builtin->setData(Qt::UserRole, QString());
    _list->addItem(builtin);
    for (QComboBox *choice : {_useForEnglish, _useForTamil})
        choice->addItem(QStringLiteral("Built-in"), QString());
    for (const VocabularyService::Listing &l : _vocabularies.list()) {
        auto *item = new QListWidgetItem(l.description);
        item->setData(Qt::UserRole, l.name);
        _list->addItem(item);
        for (QComboBox *choice : {_useForEnglish, _useForTamil})
            choice->addItem(l.name, l.name);
    }
    // A saved choice whose folder has gone is shown as it is, so saving does not change it unseen.
    for (auto [choice, name] : {std::pair{_useForEnglish, english}, std::pair{_useForTamil, tamil}}) {
        if (!name.isEmpty() && choice->findData(name) < 0)
            choice->addItem(QStringLiteral("%1 (missing)").arg(name), name);
        choice->setCurrentIndex(qMax(0, choice->findData(name)));
    }
    int row = 0;
    for (int i = 0; i < _list->count(); ++i) {
        if (_list->item(i)->data(Qt::UserRole).toString() == selected)
            row = i;
    }
    _list->setCurrentRow(row);
    _removeButton->setEnabled(row > 0);
}

void SetupVocabularies::_report(const QString &text, bool ok)
{
    _reportText->setText(text);
    _reportText->setStyleSheet(ok ? QString() : QStringLiteral("color: #b71c1c;"));
    _reportText->setAccessibleDescription(text);
    _reportArea->show();
}

void SetupVocabularies::importVocabulary(const QString &file)
{
    // A large board set takes a few seconds; the window is the caregiver's, not the person's.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const VocabularyService::Outcome outcome = _vocabularies.importFile(file, {});
    QApplication::restoreOverrideCursor();
    _refresh();
    if (outcome.ok) {
        for (int i = 0; i < _list->count(); ++i) {
            if (_list->item(i)->data(Qt::UserRole).toString() == outcome.name)
                _list->setCurrentRow(i);
        }
    }
    _report(outcome.ok ? outcome.text + QStringLiteral("\nChoose it under Use for English or Use for Tamil, then Save.")
                       : outcome.text,
            outcome.ok);
}

QString SetupVocabularies::offerImport(const QString &file)
{
    if (const auto why = vocabulary::unreadable(file)) {
        const QString line = vocabulary::notImported(*why);
        _report(line, false);
        return line;
    }
    _offer->offer(file);
    return {};
}

void SetupVocabularies::exportVocabulary(const QString &file)
{
    if (!_list->currentItem())
        return;
    const QString name = _list->currentItem()->data(Qt::UserRole).toString();
    // The built-in vocabulary is written in the language the boards start in.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const VocabularyService::Outcome outcome = _vocabularies.exportFile(name, _startLanguage(), file);
    QApplication::restoreOverrideCursor();
    _report(outcome.text, outcome.ok);
}

void SetupVocabularies::_remove()
{
    if (!_list->currentItem())
        return;
    const QString name = _list->currentItem()->data(Qt::UserRole).toString();
    if (name.isEmpty())
        return;
    // The person's boards must never go empty under them: what is chosen, or saved, stays.
    for (const QString &used : {choice(QStringLiteral("english")), choice(QStringLiteral("tamil")), _savedEnglish,
                                _savedTamil}) {
        if (used == name) {
            _report(QStringLiteral("\"%1\" is in use; choose Built-in (or another) for its language and Save first.")
                        .arg(name),
                    false);
            return;
        }
    }
    const VocabularyService::Outcome outcome = _vocabularies.remove(name);
    _refresh();
    _report(outcome.text, outcome.ok);
}

} // namespace orvanel
