/*
 * Shows a menu of seven buttons that a scan cycle lights, and turns a click, or a tap anywhere
 * while a button is lit, into a preference change or a navigation. Both inputs end in
 * _handleButtonClick, so a button's position in the label list is the shared key for its colour,
 * its scan flag and its switch case. Colours are changed in the state object first and reach the
 * widgets only through _redraw, which the scan callback runs too.
 */
#include "settingsscreen.h"

#include "argb.h"
#include "colors.h"
#include "menubody.h"
#include "navigator.h"
#include "preferences.h"
#include "routes.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "titlebar.h"

#include <QVBoxLayout>

namespace orvanel {

namespace {
// The order matters: _handleButtonClick switches on these positions, and the group bounds below
// and buttonColors count by them. A label added or moved here needs the same change in all three.
const QStringList labels{QStringLiteral("2 seconds"), QStringLiteral("4 seconds"), QStringLiteral("4 icons"),
                         QStringLiteral("9 icons"),   QStringLiteral("16 icons"),  QStringLiteral("Language"),
                         QStringLiteral("Back")};

// The two groups whose last choice is marked red: scan period and cards per page.
constexpr int periodFirst = 0;
constexpr int periodLast = 1;
constexpr int pageSizeFirst = 2;
constexpr int pageSizeLast = 4;
} // namespace

// Holds the scan cycle and the button colours. It is a friend of the screen so that the scan
// callback can reach the private _redraw.
class SettingsScreenState
{
public:
    SettingsScreenState(SettingsScreen &screen, Clock &clock, const AccessTiming &access)
        : _timer(clock, {static_cast<int>(labels.size()), ScanRule::Flag, {}, &access},
                 [&screen] {
                     screen._redraw();
                     emit screen.scanTicked();
                 })
    {
    }

    // Paints `chosen` red and the rest of its group in the group's light colour.
    void mark(int chosen, int first, int last, const QColor &light)
    {
        // Both ends are included and other groups keep their colours: mark(3, 2, 4, green) turns 3
        // red and sets 2 and 4 to green.
        for (int i = first; i <= last; ++i)
            buttonColors[i] = (i == chosen) ? argb(colors::red) : light;
    }

    ScanCycle _timer;
    // No entry starts red, because the constructor does not look up the stored preferences.
    QList<QColor> buttonColors{argb(colors::lightYellow), argb(colors::lightYellow), argb(colors::lightGreen),
                               argb(colors::lightGreen),  argb(colors::lightGreen),  argb(colors::lightBrown),
                               argb(colors::lightBrown)};
};

SettingsScreen::SettingsScreen(const AppContext &app, Navigator &navigator)
    : Screen(app, navigator), _state(std::make_unique<SettingsScreenState>(*this, clock(), app.setup.timing))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleBar(QStringLiteral("AAC APP")));

    auto *body = new MenuBody(pictures(), labels, QStringLiteral("settingsButton"), {Qt::black, 12, 8});
    connect(body, &BodyArea::tapped, this, &SettingsScreen::tapAnywhere);
    connect(body, &MenuBody::buttonClicked, this, &SettingsScreen::_handleButtonClick);
    // _redraw walks this list, so it must be filled before the first call below.
    _buttons = body->buttons();
    layout->addWidget(body, 1);

    setTapScope(TapScope::Body);
    _redraw();
    _startHighlighting();
}

// Defaulted here because the header only declares SettingsScreenState, and unique_ptr needs the
// complete type to delete it.
SettingsScreen::~SettingsScreen() = default;

const QList<bool> &SettingsScreen::highlighted() const
{
    return _state->_timer.highlighted();
}

const QList<QColor> &SettingsScreen::buttonColors() const
{
    return _state->buttonColors;
}

std::chrono::milliseconds SettingsScreen::scanPeriod() const
{
    return _state->_timer.currentPeriod();
}

QList<QWidget *> SettingsScreen::scanWidgets() const
{
    return {_buttons.begin(), _buttons.end()};
}

void SettingsScreen::_startHighlighting()
{
    _state->_timer.start();
}

void SettingsScreen::tapAnywhere()
{
    const int lit = _state->_timer.litPosition();
    // A negative position means that nothing is lit, and the tap is then ignored.
    if (lit >= 0)
        _handleButtonClick(lit);
}

void SettingsScreen::_handleButtonClick(int index)
{
    switch (index) {
    case 0:
    case 1:
        _setTimerDuration(index == 0 ? 2 : 4);
        _state->mark(index, periodFirst, periodLast, argb(colors::lightYellow));
        // _setTimerDuration redraws before mark has changed the colours, so this second redraw is
        // the one that shows the new red.
        _redraw();
        break;
    case 2:
    case 3:
    case 4: {
        static constexpr int perPage[] = {4, 9, 16};
        // Index 3 gives perPage[3 - 2], which is 9 icons.
        app().preferences.iconsPerPage = perPage[index - pageSizeFirst];
        _state->mark(index, pageSizeFirst, pageSizeLast, argb(colors::lightGreen));
        _redraw();
        break;
    }
    case 5:
        navigator().pushNamed(routes::languagePage);
        break;
    case 6:
        leave();
        break;
    default:
        break;
    }
}

void SettingsScreen::_setTimerDuration(int seconds)
{
    app().preferences.timerDuration = seconds;
    // Set even when the seconds stay the same: it records that a choice was made, not that the
    // value changed.
    app().preferences.timerDurationChosen = true;
    _redraw();
}

void SettingsScreen::_redraw()
{
    // Each button gets both its border and its background anew, so the one that was lit before
    // loses its thick red border without being tracked.
    for (int i = 0; i < _buttons.size(); ++i) {
        _buttons[i]->setBackground(_state->buttonColors[i]);
        if (_state->_timer.isLit(i))
            _buttons[i]->setBorder(argb(colors::red), 10);
        else
            _buttons[i]->setBorder(argb(colors::black), 2);
    }
}

ScanCycle *SettingsScreen::scanCycle() { return &_state->_timer; }

} // namespace orvanel
