#pragma once

#include "cuescheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace orvanel {

class Console;
class CueVoice;
class Navigator;
class Screen;
struct CueOptions;
struct Preferences;

// Auditory scanning on the screens: at every tick of the shown screen's scan the lit position is
// named in the cue voice, by the name a screen reader is given for it. A new screen, a press and
// the set-up window each silence the cue at once. Follows the set-up and the content language as
// they change.
class CueGuide final : public QObject
{
    Q_OBJECT
public:
    CueGuide(CueVoice &voice, Console &console, Navigator &navigator, const CueOptions &options,
             const Preferences &preferences, QObject *parent = nullptr);
    ~CueGuide() override;

    // The scan is about to pause: the cue stops now.
    void silence();
    // The person chose: the cue stops now, and what was chosen is not named again.
    void chosen();
    // Someone else used the cue voice (a sample in the set-up window).
    void voiceChanged() { _scheduler.voiceChanged(); }
    [[nodiscard]] const CueScheduler &scheduler() const { return _scheduler; }

private:
    void _follow(Screen *top);
    void _ticked(Screen *screen);
    void _readOptions();

    CueScheduler _scheduler;
    Navigator &_navigator;
    const CueOptions &_options;
    const Preferences &_preferences;
    QPointer<Screen> _shown;
    // What the last cue named, and whether a press came since: a group just entered is still
    // drawn lit, and is not named again.
    QPointer<QWidget> _named;
    bool _chosen = false;
    QMetaObject::Connection _tick;
};

} // namespace orvanel
