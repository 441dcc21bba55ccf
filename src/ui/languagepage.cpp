/*
 * Lets the user pick the language for speech and content from three scanned buttons. English is
 * taken at once, while Tamil waits for the speech engine's list of languages and is stored only if
 * the wanted tag is in it; otherwise a dialog that closes itself says so. Two things are drawn
 * independently on each button: the background shows the choice, and the border shows the scan
 * position. Taps and clicks share one handler.
 */
#include "languagepage.h"

#include "alertdialog.h"
#include "argb.h"
#include "colors.h"
#include "console.h"
#include "menubody.h"
#include "navigator.h"
#include "preferences.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "texttospeech.h"
#include "titlebar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orvanel {

namespace {
const QStringList labels{QStringLiteral("English"), QStringLiteral("Tamil"),
                         QStringLiteral("Back to Home Screen")};

// Serves both as the tag looked for in the engine's list and as the locale stored for speech.
const QString tamilTag = QStringLiteral("ta-IN");

// The engine's answer as one console line.
QString textForm(const std::optional<QStringList> &languages)
{
    // No answer and an empty answer stay distinct in the log: "null" for the first, "[]" for the
    // second. Two languages give, for example, "[en-US, ta-IN]".
    if (!languages)
        return QStringLiteral("null");
    return QLatin1Char('[') + languages->join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

class LanguagePageState
{
public:
    // The tick signal is emitted here and not in the redraw, so a colour change repaints the
    // buttons without being reported as a scan tick.
    LanguagePageState(LanguagePage &page, Clock &clock, const AccessTiming &access,
                      std::unique_ptr<TextToSpeech> tts)
        : _timer(clock, {static_cast<int>(labels.size()), ScanRule::Step, {}, &access},
                 [&page] {
                     page._redraw();
                     emit page.scanTicked();
                 }),
          _tts(std::move(tts))
    {
    }

    ScanCycle _timer;
    QList<QColor> buttonColors{argb(colors::blueAccent), argb(colors::greenAccent),
                               argb(colors::yellowAccent)};
    // May be null when no engine could be created, so it is checked before use.
    std::unique_ptr<TextToSpeech> _tts;
};

LanguagePage::LanguagePage(const AppContext &app, Navigator &navigator)
    : Screen(app, navigator), _state(std::make_unique<LanguagePageState>(*this, clock(), app.setup.timing, app.speech.create()))
{
    setObjectName(QStringLiteral("LanguagePage"));
    // Choosing Tamil asks for the engine's languages: read them while the user finds the button.
    app.speech.prepareToSpeak();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleBar(QStringLiteral("Language")));

    auto *body = new MenuBody(pictures(), labels, QStringLiteral("languageButton"), {});
    connect(body, &BodyArea::tapped, this, &LanguagePage::tapAnywhere);
    connect(body, &MenuBody::buttonClicked, this, &LanguagePage::_handleButtonClick);
    _buttons = body->buttons();
    layout->addWidget(body, 1);

    // Presses on the title bar reach the screen itself; only its back control takes its own.
    setTapScope(TapScope::WholeScreen);
    _redraw();
    _startHighlighting();
}

LanguagePage::~LanguagePage() = default;

int LanguagePage::highlightedIndex() const
{
    return _state->_timer.highlightedIndex();
}

const QList<QColor> &LanguagePage::buttonColors() const
{
    return _state->buttonColors;
}

QList<QWidget *> LanguagePage::scanWidgets() const
{
    return {_buttons.begin(), _buttons.end()};
}

void LanguagePage::updateColor(int index, const QColor &color)
{
    // An index outside the list is ignored, without a redraw.
    if (index < 0 || index >= _state->buttonColors.size())
        return;
    _state->buttonColors[index] = color;
    _redraw();
}

void LanguagePage::_startHighlighting()
{
    _state->_timer.start();
}

void LanguagePage::tapAnywhere()
{
    // With nothing lit, an index outside 0 to 2 falls to the handler's default case and does
    // nothing.
    _handleButtonClick(_state->_timer.highlightedIndex());
}

void LanguagePage::_handleButtonClick(int index)
{
    switch (index) {
    case 0:
        _chooseEnglish();
        break;
    case 1:
        _chooseTamil();
        break;
    case 2:
        leave();
        break;
    default:
        break;
    }
}

void LanguagePage::_chooseEnglish()
{
    app().preferences.ttsLocale = QStringLiteral("en-US");
    app().preferences.contentLanguage = QStringLiteral("english");
    // Red marks the chosen language, and the other button gets its starting colour back. The Tamil
    // branch does the same the other way round.
    updateColor(0, argb(colors::red));
    updateColor(1, argb(colors::greenAccent));
}

void LanguagePage::_chooseTamil()
{
    Console &console = app().console;
    if (!_state->_tts) {
        // No engine on this machine: it cannot offer Tamil either, so the user is told.
        console.writeLine(QStringLiteral("Error occurred: no text-to-speech engine"));
        _showLanguageNotSupported();
        return;
    }
    // The answer is bound to the navigator, not to this screen: a Tamil voice found after the
    // user left must still be taken. Drawing and the dialog only happen while the screen lives.
    Preferences &preferences = app().preferences;
    // A guarded pointer, because the screen may be deleted before the answer comes. A screen that
    // still exists but is already disposed is not drawn on either.
    QPointer<LanguagePage> self(this);
    const auto onScreen = [self] { return self && !self->isDisposed(); };
    // The callbacks capture the preferences and the console themselves, so storing the choice and
    // logging do not go through the screen.
    _state->_tts->getLanguages(
        &navigator(),
        [self, onScreen, &preferences, &console](const std::optional<QStringList> &languages) {
            console.writeLine(textForm(languages));
            // The match is exact and case-sensitive: a list with only "ta" or "ta_IN" does not
            // count. A missing list is treated like one without Tamil.
            if (languages && languages->contains(tamilTag)) {
                preferences.ttsLocale = tamilTag;
                preferences.contentLanguage = QStringLiteral("tamil");
                if (onScreen()) {
                    self->updateColor(1, argb(colors::red));
                    self->updateColor(0, argb(colors::blueAccent));
                }
                return;
            }
            if (onScreen())
                self->_showLanguageNotSupported();
        },
        [&console](const QString &error) { console.writeLine(QStringLiteral("Error occurred: ") + error); });
}

void LanguagePage::_showLanguageNotSupported()
{
    // The wait announced in the last text has to be kept equal to the timer's length below.
    AlertDialog *dialog = navigator().showAlert(
        this, QStringLiteral("Language Not Supported"),
        QStringLiteral("Sorry, Voice is not supported for Tamil language in your device"),
        QStringLiteral("This box closes in 5 seconds"));
    // The timer closes this dialog only, and only while it is still open.
    QPointer<AlertDialog> guard(dialog);
    dialog->setAutoCloseTimer(clock().startSingleShot(std::chrono::seconds(5), [guard] {
        if (guard)
            guard->closeDialog();
    }));
}

void LanguagePage::_redraw()
{
    for (int i = 0; i < _buttons.size(); ++i) {
        // The border is set apart from the background, so a chosen button stays red while the
        // black border passes over it.
        _buttons[i]->setBackground(_state->buttonColors[i]);
        if (_state->_timer.isLit(i))
            _buttons[i]->setBorder(argb(colors::black), 7);
        else
            _buttons[i]->setBorder(argb(colors::purple), 1);
    }
}

ScanCycle *LanguagePage::scanCycle() { return &_state->_timer; }

} // namespace orvanel
