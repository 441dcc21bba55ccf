#include "quilletapp.h"

#include "aboutus.h"
#include "accessibility.h"
#include "caregiverlock.h"
#include "categoryselection.h"
#include "categoryspecific.h"
#include "cueguide.h"
#include "homescreen.h"
#include "languagepage.h"
#include "messagemodel.h"
#include "navigator.h"
#include "picturecache.h"
#include "pindialog.h"
#include "preferences.h"
#include "routes.h"
#include "settingsscreen.h"
#include "setupcueform.h"
#include "setupfile.h"
#include "setupwindow.h"
#include "speaktext.h"
#include "switchinput.h"
#include "texttospeech.h"
#include "xylophonepage.h"

#include <QApplication>
#include <QLocale>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace orvanel {

QuilletApp::QuilletApp(const AppContext &app, QWidget *parent)
    : QWidget(parent), _app(app), _pictures(std::make_unique<PictureCache>(app.assets, app.console)),
      _lockTries(std::make_unique<CaregiverLockTries>(app.clock))
{
    setObjectName(QStringLiteral("QuilletApp"));
    accessibility::install();
    // Named for assistive technology only: the title bar of the window stays empty.
    accessibility::markAppWindow(this, QStringLiteral("Orvanel"));
    setWindowTitle(QString());
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(*_pictures, this);
    layout->addWidget(_navigator);
    _message = new MessageModel(
        _app.setup.messageBar,
        [this](const QString &text, std::function<void()> taken) { _sayMessage(text, std::move(taken)); },
        this);
    _navigator->setMessage(_message);

    const AppContext &ctx = _app;
    _navigator->setRoutes({
        {routes::homeScreen, [&ctx](Navigator &n) { return new HomeScreen(ctx, n); }},
        {QStringLiteral("category_selection"),
         [&ctx](Navigator &n) { return new CategorySelection(ctx, n); }},
        {routes::xylophonePage, [&ctx](Navigator &n) { return new XylophonePage(ctx, n); }},
        {routes::settingsScreen, [&ctx](Navigator &n) { return new SettingsScreen(ctx, n); }},
        {routes::languagePage, [&ctx](Navigator &n) { return new LanguagePage(ctx, n); }},
        {routes::aboutUs, [&ctx](Navigator &n) { return new AboutUs(ctx, n); }},
    });
    _navigator->pushNamed(routes::homeScreen);

    _switches = new SwitchInput(*_navigator, _app.clock, _app.setup.timing, this);
    qApp->installEventFilter(_switches);
    if (_app.cues) {
        _cues = new CueGuide(*_app.cues, _app.console, *_navigator, _app.setup.cues, _app.preferences, this);
        connect(_switches, &SwitchInput::choosing, _cues, &CueGuide::chosen);
    }

    _picturesFrom = vocabularyFor(_app.setup, _app.preferences.contentLanguage);
    connect(_navigator, &Navigator::topChanged, this, [this] { _followVocabularies(); });

    auto *setupShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    setupShortcut->setObjectName(QStringLiteral("setupShortcut"));
    connect(setupShortcut, &QShortcut::activated, this, [this] { openSetup(); });
}

SetupWindow *QuilletApp::setupWindow() const
{
    return _setupWindow;
}

PinDialog *QuilletApp::pinDialog() const
{
    return _pinDialog;
}

SetupWindow *QuilletApp::openSetup(std::function<void(SetupWindow &)> whenOpen)
{
    if (!_app.setupFile)
        return nullptr;
    if (_setupWindow) {
        _setupWindow->raise();
        _setupWindow->activateWindow();
        if (whenOpen)
            whenOpen(*_setupWindow);
        return _setupWindow;
    }
    if (caregiverlock::state(_app.setup.lockPin) != caregiverlock::State::Off) {
        _askPin(std::move(whenOpen));
        return nullptr;
    }
    SetupWindow *window = _openSetupWindow();
    if (whenOpen)
        whenOpen(*window);
    return window;
}

void QuilletApp::_askPin(std::function<void(SetupWindow &)> whenOpen)
{
    // Asked again (Ctrl+, or a later start) while it is up: the last request is the one done.
    _whenUnlocked = std::move(whenOpen);
    if (_pinDialog) {
        _pinDialog->raise();
        _pinDialog->activateWindow();
        return;
    }
    // The person's scan waits behind the dialog as it does behind the set-up window.
    _switches->reset();
    _navigator->pauseScanning();
    auto *dialog = new PinDialog(*_lockTries, _app.setup.lockPin, _app.setupFile->path(), this);
    dialog->setWindowFlag(Qt::Window, true);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PinDialog::unlocked, this, [this] {
        auto then = std::move(_whenUnlocked);
        _whenUnlocked = nullptr;
        SetupWindow *window = _openSetupWindow();
        if (then)
            then(*window);
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        _whenUnlocked = nullptr;
        _switches->reset();
        _navigator->resumeScanning();
        activateWindow();
    });
    _pinDialog = dialog;
    dialog->show();
    dialog->activateWindow();
}

SetupWindow *QuilletApp::_openSetupWindow()
{
    _switches->reset();
    if (_cues)
        _cues->silence();
    _navigator->pauseScanning();
    Setup shown = _app.setup;
    if (_chosenVocabularies)
        std::tie(shown.englishVocabulary, shown.tamilVocabulary) = *_chosenVocabularies;
    auto *window = new SetupWindow(shown, *_app.setupFile, _app.clock, _app.vocabularies, this);
    window->setVocabulariesShownNow(_app.setup.englishVocabulary, _app.setup.tamilVocabulary);
    window->setSpeech(_app.speech, _app.console);
    if (_app.cues) {
        const bool tamil = _app.preferences.contentLanguage == QLatin1String("tamil");
        window->cueForm()->setVoice(
            _app.cues,
            [this, tamil] { _sayMessage(tamil ? QStringLiteral("வணக்கம்") : QStringLiteral("Hello"), {}); },
            CueScheduler::localeTagFor(_app.preferences.contentLanguage));
    }
    if (_app.frequent)
        window->showFrequentWords(*_app.frequent, _app.preferences.contentLanguage);
    window->setWindowFlag(Qt::Window, true);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &SetupWindow::saved, this, &QuilletApp::_saved);
    connect(window, &QDialog::finished, this, [this] {
        _switches->reset();
        if (_cues)
            _cues->voiceChanged();
        _navigator->resumeScanning();
        activateWindow();
    });
    _setupWindow = window;
    window->show();
    window->activateWindow();
    return window;
}

void QuilletApp::_saved(const Setup &setup)
{
    // The start values are for the next start: the run keeps the language and page size its menus
    // chose. The screens follow the timing as it changes.
    _app.setup.timing = setup.timing;
    _app.setup.language = setup.language;
    _app.setup.iconsPerPage = setup.iconsPerPage;
    // Boards opened from now on show the bar or not; how it speaks applies at once.
    _app.setup.messageBar = setup.messageBar;
    _app.setup.frequentWords = setup.frequentWords;
    _app.setup.lockPin = setup.lockPin;
    // Heard from the next tick on.
    _app.setup.cues = setup.cues;
    _chosenVocabularies = std::pair{setup.englishVocabulary, setup.tamilVocabulary};
    _followVocabularies();
}

void QuilletApp::_sayMessage(const QString &text, std::function<void()> taken)
{
    if (!_messageSpeech)
        _messageSpeech = _app.speech.create();
    speakText({_messageSpeech, _app.clock, _app.console, *_navigator, _app.preferences.ttsLocale,
               [this] {
                   if (Screen *top = _navigator->top())
                       showLanguageNotSupported(*_navigator, top, _app.clock);
               },
               std::move(taken)},
              text);
}

bool QuilletApp::_boardOpen() const
{
    const QList<Screen *> screens = _navigator->stack();
    return std::any_of(screens.begin(), screens.end(), [](Screen *s) {
        return qobject_cast<CategorySelection *>(s) || qobject_cast<CategorySpecific *>(s);
    });
}

void QuilletApp::_followVocabularies()
{
    // A vocabulary installed, replaced or removed since (by this window or any other process)
    // shows from this board on; an uncovered category board reads its categories again.
    _app.assets.lookForChanges();
    if (auto *board = qobject_cast<CategorySelection *>(_navigator->top()))
        board->followCatalogue();
    if (_chosenVocabularies && !_boardOpen()) {
        std::tie(_app.setup.englishVocabulary, _app.setup.tamilVocabulary) = *_chosenVocabularies;
        _chosenVocabularies.reset();
    }
    const QString from = vocabularyFor(_app.setup, _app.preferences.contentLanguage);
    if (from != _picturesFrom) {
        _picturesFrom = from;
        _pictures->clear();
    }
}

void QuilletApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window takes the keyboard (switch keys) from the start, and a screen reader follows
    // only the active window.
    if (!_shownOnce && isWindow()) {
        _shownOnce = true;
        activateWindow();
    }
}

QuilletApp::~QuilletApp()
{
    // The switches watch every event of the app, and look at the navigator to do so.
    delete _switches;
    delete _cues;
    // Screens go before the picture cache they draw from.
    delete _navigator;
    // The PIN dialog looks at the tries it counts, which go with the members.
    delete _pinDialog;
}

} // namespace orvanel
