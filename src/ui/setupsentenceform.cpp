/*
 * Translates MessageBarOptions into a check box and three two-entry combo boxes, and back. The
 * combo boxes carry no data, so the position of an entry is its meaning: the constructor,
 * setOptions() and options() must agree on the order. The check box only enables or disables the
 * others.
 */
#include "setupsentenceform.h"

#include "setupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace orvanel {

namespace {

// `first` becomes index 0 and `second` index 1, which is what setOptions() and options() count on.
QComboBox *choice(const QString &name, const QString &first, const QString &second)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItem(first);
    box->addItem(second);
    return box;
}

} // namespace

SetupSentenceForm::SetupSentenceForm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral("Sentences"));
    auto *form = new QFormLayout(group);
    _enabled = new QCheckBox(
        QStringLiteral("&Build sentences: a message bar on the boards gathers the chosen symbols"));
    _enabled->setObjectName(QStringLiteral("buildSentences"));
    _enabled->setAccessibleName(QStringLiteral("Build sentences"));
    _enabled->setAccessibleDescription(QStringLiteral(
        "The category and symbol boards show a bar with the symbols chosen so far and the controls "
        "Speak, Delete last and Clear."));
    form->addRow(_enabled);
    _echo = choice(QStringLiteral("speakEachSymbol"), QStringLiteral("Say each symbol as it is added"),
                   QStringLiteral("Build quietly: only Speak says anything"));
    setupform::addRow(form, QStringLiteral("While buildin&g:"), _echo);
    // Here the second entry stands for true, unlike the other two boxes, where the first does.
    _afterSpeak =
        choice(QStringLiteral("afterSpeak"), QStringLiteral("Keep the message, so Speak says it again"),
               QStringLiteral("Clear the message"));
    setupform::addRow(form, QStringLiteral("After Speak:"), _afterSpeak);
    _scanned = choice(QStringLiteral("messageBarScan"), QStringLiteral("First, before the symbols"),
                      QStringLiteral("Last, after the page buttons"));
    setupform::addRow(form, QStringLiteral("The bar is scan&ned:"), _scanned);
    layout->addWidget(group);
    connect(_enabled, &QCheckBox::toggled, this, &SetupSentenceForm::_followEnabled);
    // The connection only reports later changes, so the starting state is applied by hand.
    _followEnabled();
}

// For example, clearAfterSpeak = true selects index 1, and options() turns index 1 back into true.
void SetupSentenceForm::setOptions(const MessageBarOptions &options)
{
    _enabled->setChecked(options.enabled);
    _echo->setCurrentIndex(options.speakEachSymbol ? 0 : 1);
    _afterSpeak->setCurrentIndex(options.clearAfterSpeak ? 1 : 0);
    _scanned->setCurrentIndex(options.scannedFirst ? 0 : 1);
    // toggled is not emitted when the box already had the given state, hence the direct call.
    _followEnabled();
}

// Disabled boxes are read like enabled ones, so turning sentences off and saving does not lose the
// other three choices.
MessageBarOptions SetupSentenceForm::options() const
{
    MessageBarOptions options;
    options.enabled = _enabled->isChecked();
    options.speakEachSymbol = _echo->currentIndex() == 0;
    options.clearAfterSpeak = _afterSpeak->currentIndex() == 1;
    options.scannedFirst = _scanned->currentIndex() == 0;
    return options;
}

void SetupSentenceForm::_followEnabled()
{
    // The bar's options mean nothing without it, but keep their values for when it comes back.
    for (QWidget *w : {static_cast<QWidget *>(_echo), static_cast<QWidget *>(_afterSpeak),
                       static_cast<QWidget *>(_scanned)})
        w->setEnabled(_enabled->isChecked());
}

} // namespace orvanel
