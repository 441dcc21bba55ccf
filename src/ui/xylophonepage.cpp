/*
 * Shows seven note bars and a Back bar with a highlight that a scan cycle moves over them. The
 * state object holds that cycle, and its callback redraws the borders. A tap on a bar and a tap
 * elsewhere end in the same handler, which plays a note or leaves the page. The constructor makes
 * the bars before it draws borders and starts the cycle, because the redraw walks the list of
 * bars.
 */
#include "xylophonepage.h"

#include "argb.h"
#include "audiooutput.h"
#include "colors.h"
#include "menubody.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "titlebar.h"

#include <QVBoxLayout>

namespace orvanel {

void player(AudioOutput &audio, int note)
{
    audio.play(QStringLiteral("note") + QString::number(note) + QStringLiteral(".wav"));
}

namespace {
// Bar colours beyond the shared palette.
constexpr std::uint32_t darkBlue = 0xFF0D47A1;
constexpr std::uint32_t yellow = 0xFFFFEB3B;
constexpr std::uint32_t orange = 0xFFFF9800;
constexpr std::uint32_t brown = 0xFF795548;
constexpr std::uint32_t pink = 0xFFFF4081;
} // namespace

class XylophonePageState
{
public:
    // The callback keeps a reference to the page, which is sound because the page owns this object
    // and so outlives it.
    XylophonePageState(XylophonePage &screen, Clock &clock, const AccessTiming &access)
        : _timer(clock, {XylophonePage::BarCount, ScanRule::Count, {}, &access},
                 [&screen] { screen._redraw(); })
    {
    }
    ScanCycle _timer;
    // One colour per bar, in bar order; the constructor indexes this list up to BarCount, so both
    // must grow together.
    const QList<QColor> buttonColors{argb(colors::red),    argb(darkBlue), argb(colors::green),
                                     argb(yellow),         argb(orange),   argb(brown),
                                     argb(colors::purple), argb(pink)};
};

XylophonePage::XylophonePage(const AppContext &app, Navigator &navigator)
    : Screen(app, navigator), _state(std::make_unique<XylophonePageState>(*this, clock(), app.setup.timing))
{
    setObjectName(QStringLiteral("XylophonePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleBar(QStringLiteral("Xylophone")));

    QStringList labels;
    for (int i = 0; i < BarCount; ++i)
        labels << (i == BackIndex ? QStringLiteral("Back") : QStringLiteral("Note ") + QString::number(i + 1));
    auto *body = new MenuBody(pictures(), labels, QStringLiteral("xylophoneBar"), {Qt::white, 8, 0});
    connect(body, &BodyArea::tapped, this, &XylophonePage::tapAnywhere);
    connect(body, &MenuBody::buttonClicked, this, &XylophonePage::_handleButtonClick);
    _buttons = body->buttons();
    for (int i = 0; i < BarCount; ++i)
        _buttons[i]->setBackground(_state->buttonColors[i]);
    layout->addWidget(body, 1);

    setTapScope(TapScope::WholeScreen);
    _redraw();
    _startHighlighting();
}

// Defined here because the unique_ptr needs the complete XylophonePageState to delete it.
XylophonePage::~XylophonePage() = default;

int XylophonePage::highlightedIndex() const { return _state->_timer.highlightedIndex(); }

const QList<QColor> &XylophonePage::buttonColors() const { return _state->buttonColors; }

QList<QWidget *> XylophonePage::scanWidgets() const { return {_buttons.begin(), _buttons.end()}; }

void XylophonePage::_startHighlighting() { _state->_timer.start(); }

void XylophonePage::tapAnywhere()
{
    if (!isDisposed())
        _handleButtonClick(_state->_timer.highlightedIndex());
}

// Index 0 plays note 1 and index 6 plays note 7; index 7 leaves. An index outside the bars, such
// as -1, does nothing.
void XylophonePage::_handleButtonClick(int index)
{
    if (index == BackIndex)
        leave();
    else if (index >= 0 && index < BackIndex)
        player(app().audio, index + 1);
}

void XylophonePage::_redraw()
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_state->_timer.isLit(i))
            _buttons[i]->setBorder(argb(colors::black), 10);
        else
            _buttons[i]->setBorder(argb(colors::transparent), 2);
    }
    // Sent after the loop, so listeners find all borders already up to date.
    emit scanTicked();
}

ScanCycle *XylophonePage::scanCycle() { return &_state->_timer; }

} // namespace orvanel
