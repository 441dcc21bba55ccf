/*
 * Builds the main menu and shows which of its three buttons is lit. The scan cycle in the state
 * object calls back into the screen, which redraws the borders and then emits scanTicked for its
 * listeners. A tap on the body acts on the lit button, and a click on a button goes to the same
 * handler with its index. The About button is outside the scanned list and opens its page
 * directly.
 */
#include "homescreen.h"

#include "argb.h"
#include "colors.h"
#include "menubody.h"
#include "navigator.h"
#include "routes.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "titlebar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvanel {

namespace {
// The order is fixed: a button's index here also picks its colour and its case in the click
// handler, and the scan is set up for exactly 3 positions.
const QStringList labels{QStringLiteral("Picture Communication"), QStringLiteral("Xylophone"),
                         QStringLiteral("Settings")};
} // namespace

class HomeScreenState
{
public:
    // The callback keeps a reference to the screen, which owns this object, so the cycle does not
    // outlive what it draws on.
    HomeScreenState(HomeScreen &screen, Clock &clock, const AccessTiming &access)
        : _timer(clock, {3, ScanRule::Flag, {}, &access},
                 [&screen] { screen._redraw(); })
    {
    }
    ScanCycle _timer;
    const QList<QColor> buttonColors{argb(colors::lightYellow), argb(colors::blueAccent),
                                     argb(colors::greenAccent)};
};

HomeScreen::HomeScreen(const AppContext &app, Navigator &navigator)
    : Screen(app, navigator), _state(std::make_unique<HomeScreenState>(*this, clock(), app.setup.timing))
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitleBar *bar = createTitleBar(QStringLiteral("Orvanel"), false);
    bar->setBackgroundColor(argb(colors::blue));
    layout->addWidget(bar);

    auto *body = new MenuBody(pictures(), labels, QStringLiteral("homeButton"), {Qt::black, 16, 0});
    connect(body, &BodyArea::tapped, this, &HomeScreen::tapAnywhere);
    connect(body, &MenuBody::buttonClicked, this, &HomeScreen::_handleButtonClick);
    _buttons = body->buttons();
    // Indexes the colours by button, so there must be a colour for each button the body made.
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setBackground(_state->buttonColors[i]);
    layout->addWidget(body, 1);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(10, 10, 10, 10);
    _aboutButton = new ScanButton(QStringLiteral("About Us"));
    _aboutButton->setObjectName(QStringLiteral("aboutButton"));
    _aboutButton->setBackground(argb(colors::greenAccent));
    _aboutButton->setRadius(20);
    _aboutButton->setElevation(2);
    // The constructor's parameter hides the inherited accessor of the same name, so the call is
    // qualified to reach the accessor.
    connect(_aboutButton, &QAbstractButton::clicked, this,
            [this] { Screen::navigator().pushNamed(routes::aboutUs); });
    bottomLayout->addWidget(_aboutButton);
    layout->addWidget(bottom);

    setTapScope(TapScope::Body);
    // Draws the borders once before the scan starts. Both calls come after the buttons are stored,
    // because redrawing walks that list.
    _redraw();
    _startHighlighting();
}

// Defined here, where the state class is complete, as the unique_ptr needs in order to delete it.
HomeScreen::~HomeScreen() = default;

const QList<bool> &HomeScreen::highlighted() const { return _state->_timer.highlighted(); }

const QList<QColor> &HomeScreen::buttonColors() const { return _state->buttonColors; }

QList<QWidget *> HomeScreen::scanWidgets() const
{
    return {_buttons.begin(), _buttons.end()};
}

int HomeScreen::litScanPosition() const { return _state->_timer.litPosition(); }

void HomeScreen::_startHighlighting() { _state->_timer.start(); }

void HomeScreen::tapAnywhere()
{
    // A negative position means nothing is lit, and the tap is then ignored.
    const int lit = _state->_timer.litPosition();
    if (lit >= 0)
        _handleButtonClick(lit);
}

void HomeScreen::_handleButtonClick(int index)
{
    switch (index) {
    case 0:
        navigator().pushNamed(QStringLiteral("category_selection"));
        break;
    case 1:
        navigator().pushNamed(routes::xylophonePage);
        break;
    case 2:
        navigator().pushNamed(routes::settingsScreen);
        break;
    default:
        break;
    }
}

void HomeScreen::_redraw()
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_state->_timer.isLit(i))
            _buttons[i]->setBorder(argb(colors::red), 10);
        else
            _buttons[i]->setBorder(argb(colors::transparent), 2);
    }
    // Sent after the borders are set, so a listener finds the buttons already showing the new
    // position.
    emit scanTicked();
}

ScanCycle *HomeScreen::scanCycle() { return &_state->_timer; }

} // namespace orvanel
