#include "cueguide.h"

#include "accessibility.h"
#include "navigator.h"
#include "preferences.h"
#include "scancycle.h"
#include "screen.h"

#include <utility>

namespace orvanel {

CueGuide::CueGuide(CueVoice &voice, Console &console, Navigator &navigator, const CueOptions &options,
                   const Preferences &preferences, QObject *parent)
    : QObject(parent), _scheduler(voice, console), _navigator(navigator), _options(options),
      _preferences(preferences)
{
    _readOptions();
    connect(&_navigator, &Navigator::topChanged, this, &CueGuide::_follow);
    _follow(_navigator.top());
}

CueGuide::~CueGuide()
{
    disconnect(_tick);
}

void CueGuide::silence()
{
    _scheduler.cut();
}

void CueGuide::chosen()
{
    _scheduler.cut();
    _chosen = true;
}

void CueGuide::_readOptions()
{
    _scheduler.setOptions(_options, CueScheduler::localeTagFor(_preferences.contentLanguage));
}

void CueGuide::_follow(Screen *top)
{
    // What the screen before was naming is no longer on the screen.
    _scheduler.cut();
    _named.clear();
    disconnect(_tick);
    _shown = top;
    _chosen = false;
    if (!top)
        return;
    _tick = connect(top, &Screen::scanTicked, this, [this, top] { _ticked(top); });
    // A screen that opens with a position lit (the language menu) or comes back with one lit
    // names it at once: the person may press before the next tick.
    if (top->isScanned())
        _ticked(top);
}

void CueGuide::_ticked(Screen *screen)
{
    // Screens below the top keep scanning unseen; only the shown one is heard.
    if (screen != _shown || screen != _navigator.top() || screen->isDisposed())
        return;
    // The set-up and the language may have changed since the last tick.
    _readOptions();
    const bool chosenJustNow = std::exchange(_chosen, false);
    // With cues off a tick costs nothing more than it did before them.
    if (!_options.enabled)
        return;
    ScanCycle *scan = screen->scanCycle();
    if (!scan)
        return;
    QWidget *lit = accessibility::litControl(*screen);
    if (chosenJustNow && lit && lit == _named)
        return;
    _named = lit;
    _scheduler.lit(*scan, accessibility::litName(lit));
}

} // namespace orvanel
