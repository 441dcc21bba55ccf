/*
 * Builds the set-up dialog from separate setting forms, reads them back as one Setup, and writes
 * that to the set-up file. Values enter through setSetup() and leave through setup(), except the
 * vocabulary choices and the lock PIN, which are handed over only at construction. A timing change
 * in the form is copied to the timing of the try area, whose presses run through a SwitchFilter
 * and come back as text in _showVerdict(). Saving and cancelling both end in done(), which stops
 * vocabulary work before the dialog closes. Without a VocabularyService there is neither a
 * vocabulary nor a backup part, and the calls that concern them check for that.
 */
#include "setupwindow.h"

#include "setupbackup.h"
#include "setupcueform.h"
#include "setupfile.h"
#include "setupfrequentwords.h"
#include "setupkeyguard.h"
#include "setuplock.h"
#include "setupsentenceform.h"
#include "setuptimingform.h"
#include "setupvocabularies.h"
#include "switchfilter.h"
#include "tryarea.h"
#include "vocabularyrecord.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanel {

// `file` and `clock` are kept as references, so both must outlive the window.
SetupWindow::SetupWindow(const Setup &current, const SetupFile &file, Clock &clock, VocabularyService *vocabularies,
                         QWidget *parent)
    : QDialog(parent), _file(file), _clock(clock)
{
    setObjectName(QStringLiteral("SetupWindow"));
    setWindowTitle(QStringLiteral("Set up Orvanel"));
    setAccessibleName(windowTitle());

    // The settings scroll where the screen is too short for them; the status line and the buttons
    // stay below them, always on the screen.
    auto *outer = new QVBoxLayout(this);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(QStringLiteral(
        "Fit the switch to the person. Start slow; raise the ignore time if choices happen twice."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    _form = new SetupTimingForm;
    layout->addWidget(_form);
    _sentences = new SetupSentenceForm;
    layout->addWidget(_sentences);
    _cues = new SetupCueForm;
    layout->addWidget(_cues);
    // These stand in for the vocabulary part when there is none: setup() then hands back the names
    // it was given, so a Save does not lose them.
    _englishVocabulary = current.englishVocabulary;
    _tamilVocabulary = current.tamilVocabulary;
    if (vocabularies) {
        // The callback reads the language from the controls when it is called, so it follows
        // unsaved changes. It goes through setup(), which also reads _frequent and _lock; it must
        // not run before both are created further down.
        _vocabularies = new SetupVocabularies(*vocabularies, current.englishVocabulary,
                                              current.tamilVocabulary, [this] { return setup().language; });
        // The speech and the console are not known yet; setSpeech() calls this again with them.
        _vocabularies->setEditing(clock, nullptr, nullptr);
        layout->addWidget(_vocabularies);
    }
    _frequent = new SetupFrequentWords;
    layout->addWidget(_frequent);
    // The PIN is given here because setSetup() does not touch it.
    _lock = new SetupLock(current.lockPin);
    layout->addWidget(_lock);
    SetupBackup *backup = nullptr;
    if (vocabularies) {
        backup = new SetupBackup(*vocabularies);
        layout->addWidget(backup);
    }

    auto *tryBox = new QGroupBox(QStringLiteral("Try it"));
    auto *tryLayout = new QVBoxLayout(tryBox);
    _tryArea = new TryArea;
    _tryArea->setAccessibleName(QStringLiteral("Try the switch here"));
    auto *tryInner = new QVBoxLayout(_tryArea);
    auto *tryHint = new QLabel(QStringLiteral("Click here, then let the person press the switch "
                                              "(Space, Enter, 1, 2, a click or a tap)."));
    tryHint->setWordWrap(true);
    tryInner->addWidget(tryHint);
    _tryResult = new QLabel(QStringLiteral("No press yet."));
    _tryResult->setObjectName(QStringLiteral("tryResult"));
    _tryResult->setWordWrap(true);
    _tryResult->setTextFormat(Qt::PlainText);
    QFont bold = _tryResult->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    _tryResult->setFont(bold);
    tryInner->addWidget(_tryResult);
    tryLayout->addWidget(_tryArea);
    layout->addWidget(tryBox);

    _status = new QLabel;
    _status->setObjectName(QStringLiteral("status"));
    _status->setWordWrap(true);
    // The status can hold an error from saving or a line about a board file, so it is shown letter
    // for letter and not read as rich text.
    _status->setTextFormat(Qt::PlainText);
    _status->setStyleSheet(QStringLiteral("color: #b71c1c; font-weight: bold;"));
    _status->setAccessibleName(QStringLiteral("Status"));
    _status->hide();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // With no horizontal bar, anything wider than the view would be out of reach. Room for the
    // vertical bar is added because it takes its width from the settings: a body 500 wide and a
    // bar 15 wide give at least 515.
    scroll->setMinimumWidth(body->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll, 1);
    outer->addWidget(_status);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Space and Enter never press a button here (SetupKeyGuard): from the keyboard, each is worked
    // with Alt and its letter.
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText(QStringLiteral("Standar&d settings"));
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("&Save"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("save"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    buttons->button(QDialogButtonBox::RestoreDefaults)->setObjectName(QStringLiteral("standard"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Saving closes the window, which would cancel an import under way.
    if (_vocabularies)
        connect(_vocabularies, &SetupVocabularies::workingChanged, buttons->button(QDialogButtonBox::Save),
                &QWidget::setDisabled);
    connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, &SetupWindow::save);
    // `backup` is made only together with _vocabularies, so this one check covers both pointers
    // used below.
    if (backup) {
        // A restore is not run beside an import; a restored set-up is in the file and in use at
        // once, as after Save.
        connect(_vocabularies, &SetupVocabularies::workingChanged, backup, &QWidget::setDisabled);
        connect(backup, &SetupBackup::vocabulariesRestored, _vocabularies, &SetupVocabularies::refresh);
        // A restored set-up goes out as it came from the backup; save() is not called, so what the
        // controls show is neither written nor sent.
        connect(backup, &SetupBackup::setupRestored, this, [this](const Setup &restored) {
            emit saved(restored);
            accept();
        });
    }
    // Only the controls change here; the file stays as it is until Save.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setSetup(Setup{}); });
    outer->addWidget(buttons);
    // As tall as the settings need, as far as the screen allows.
    const int chrome = buttons->sizeHint().height() + outer->contentsMargins().top() +
                       outer->contentsMargins().bottom() + 2 * outer->spacing();
    // For example, a body of 900 and a chrome of 60 ask for 960; where the screen has 768
    // available, the window gets 728 and the settings scroll. If no screen is known, the full 960
    // stays.
    int height = body->sizeHint().height() + chrome;
    if (const QScreen *where = screen())
        height = std::min(height, where->availableGeometry().height() - 40);
    resize(scroll->minimumWidth() + outer->contentsMargins().left() + outer->contentsMargins().right(),
           height);

    // Must exist before setSetup() runs below, because _timingChanged() resets it.
    _tryFilter = std::make_unique<SwitchFilter>(clock, _tryTiming);
    // The verdict travels as an int because the header only forward-declares SwitchFilter and so
    // cannot name its nested Verdict; _showVerdict() casts it back.
    _tryFilter->onVerdict(
        [this](int source, SwitchFilter::Verdict v) { _showVerdict(source, static_cast<int>(v)); });
    connect(_tryArea, &TryArea::pressed, this, [this](int source) { _tryFilter->press(source); });
    connect(_tryArea, &TryArea::released, this, [this](int source) { _tryFilter->release(source); });
    // The area judges by the app's own rule for the set-up being tried.
    _tryArea->setTiming(&_tryTiming);
    // This is no verdict of the filter, so the result and both accessible names are set here and
    // not in _showVerdict().
    connect(_tryArea, &TryArea::notASwitch, this, [this] {
        _tryResult->setText(QStringLiteral("Not a switch in this set-up: the app ignores it."));
        _tryResult->setAccessibleName(_tryResult->text());
        _tryArea->setAccessibleName(QStringLiteral("Try the switch here: %1").arg(_tryResult->text()));
    });

    connect(_form, &SetupTimingForm::timingChanged, this, &SetupWindow::_timingChanged);

    new SetupKeyGuard(this, _tryArea);

    // Comes last: it fills the forms and then calls _timingChanged(), which reads every part
    // through setup() and resets the filter.
    setSetup(current);
}

// Defined here, where SwitchFilter is a complete type, as the unique_ptr needs that to delete it;
// the header has only a forward declaration.
SetupWindow::~SetupWindow() = default;

void SetupWindow::setSpeech(TextToSpeechFactory &speech, Console &console)
{
    if (_vocabularies)
        _vocabularies->setEditing(_clock, &console, &speech);
}

// Starts from a default Setup and lets each part fill in its own share, unsaved changes included.
// Nothing is stored, so it can be called at any time once the constructor has made the parts.
Setup SetupWindow::setup() const
{
    Setup s;
    _form->writeTo(s);
    s.englishVocabulary =
        _vocabularies ? _vocabularies->choice(QStringLiteral("english")) : _englishVocabulary;
    s.tamilVocabulary = _vocabularies ? _vocabularies->choice(QStringLiteral("tamil")) : _tamilVocabulary;
    s.messageBar = _sentences->options();
    s.cues = _cues->options();
    s.frequentWords = _frequent->isOn();
    s.lockPin = _lock->value();
    return s;
}

// The lock PIN stays as well as the vocabulary choices, so passing a different Setup does not
// replace the whole state of the window.
void SetupWindow::setSetup(const Setup &setup)
{
    // "Standard settings" is about the switch and the start values: the person's own words stay.
    _form->setSetup(setup);
    _sentences->setOptions(setup.messageBar);
    _cues->setOptions(setup.cues);
    _frequent->setOn(setup.frequentWords);
    // Called directly, so the try area has the new timing whether or not the form signals a change
    // when it is filled.
    _timingChanged();
}

// The file is written first, and an empty string from it means success. On failure the method
// returns before any remembered choice changes or `saved` is emitted, and the window stays open
// with its controls untouched.
void SetupWindow::save()
{
    const Setup s = setup();
    const QString error = _file.save(s);
    if (!error.isEmpty()) {
        _status->setText(
            QStringLiteral("Not saved: %1 Orvanel keeps running with the set-up it had.").arg(error));
        _status->show();
        return;
    }
    _englishVocabulary = s.englishVocabulary;
    _tamilVocabulary = s.tamilVocabulary;
    // The part learns that its choices are now the saved ones before `saved` goes out, so a
    // listener that calls back into the window finds them up to date.
    if (_vocabularies)
        _vocabularies->saved();
    emit saved(s);
    // Goes through done(), so vocabulary work still running when save() is called from code is
    // stopped there.
    accept();
}

void SetupWindow::importVocabulary(const QString &file)
{
    if (_vocabularies)
        _vocabularies->importVocabulary(file);
}

void SetupWindow::exportVocabulary(const QString &file)
{
    if (_vocabularies)
        _vocabularies->exportVocabulary(file);
}

void SetupWindow::setVocabulariesShownNow(const QString &english, const QString &tamil)
{
    if (_vocabularies)
        _vocabularies->setShownNow(english, tamil);
}

void SetupWindow::showFrequentWords(FrequentWords &frequent, const QString &language)
{
    _frequent->showCounts(frequent, language);
}

// Runs at each showing and finds buttons at any depth, those inside the setting parts included. A
// button added while the window is already open is not reached until the next showing.
void SetupWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // No button is pressed by Enter, and none is drawn as if it were: the switch keys never work
    // this window (SetupKeyGuard). The button box makes Save the default as it is shown.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// accept() and reject() both arrive here, which makes it the one place to stop the work. It comes
// before QDialog::done() because that hides the window and emits the finishing signals. The call
// blocks until the thread has ended, and an export is waited for, not cancelled.
void SetupWindow::done(int result)
{
    if (_vocabularies)
        _vocabularies->stopWork();
    QDialog::done(result);
}

// Without a vocabulary part the refusal is both shown in the status line and returned, so the
// caller can pass it on.
QString SetupWindow::offerImport(const QString &file)
{
    if (!_vocabularies) {
        const QString line =
            vocabulary::notImported(QStringLiteral("this Orvanel cannot import board files"));
        _status->setText(line);
        _status->show();
        return line;
    }
    return _vocabularies->offerImport(file);
}

// The timing is copied before the reset, so the filter starts over with the new values already in
// place. Going through setup() gives the try area the same timing that Save would write.
void SetupWindow::_timingChanged()
{
    _tryTiming = setup().timing;
    _tryFilter->reset();
}

// `source` matters only with step scanning, where switchAction() tells which switch it stands for:
// a source that moves gives "Counted (switch 1: moves the highlight).", any other gives the text
// for switch 2. Without step scanning `which` stays empty and the line is just "Counted."
void SetupWindow::_showVerdict(int source, int verdict)
{
    QString which;
    if (_tryTiming.stepScanning) {
        const bool move = switchAction(source, true) == SwitchAction::Move;
        which = move ? QStringLiteral(" (switch 1: moves the highlight)")
                     : QStringLiteral(" (switch 2: selects)");
    }
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // here when a Verdict is added.
    switch (static_cast<SwitchFilter::Verdict>(verdict)) {
    case SwitchFilter::Verdict::Accepted:
        _tryResult->setText(QStringLiteral("Counted%1.").arg(which));
        break;
    case SwitchFilter::Verdict::TooShort:
        _tryResult->setText(QStringLiteral("Too short: let go before the hold time, not counted."));
        break;
    case SwitchFilter::Verdict::IgnoredAfterPress:
        _tryResult->setText(QStringLiteral("Ignored: too soon after the last press that counted."));
        break;
    }
    _tryResult->setAccessibleName(_tryResult->text());
    // The try area keeps the focus while the person presses: a screen reader hears its new name.
    _tryArea->setAccessibleName(QStringLiteral("Try the switch here: %1").arg(_tryResult->text()));
}

} // namespace orvanel
