#include "cuescheduler.h"

#include "console.h"
#include "cuevoice.h"

namespace orvanel {

CueScheduler::CueScheduler(CueVoice &voice, Console &console)
    : _voice(voice), _console(console), _self(std::make_shared<CueScheduler *>(this))
{
}

CueScheduler::~CueScheduler()
{
    if (_speaking)
        _voice.cut();
}

QString CueScheduler::localeTagFor(const QString &contentLanguage)
{
    return contentLanguage == QLatin1String("tamil") ? QStringLiteral("ta-IN") : QStringLiteral("en-US");
}

void CueScheduler::setOptions(const CueOptions &options, const QString &localeTag)
{
    const bool wasOn = _options.enabled;
    _options = options;
    _localeTag = localeTag;
    if (wasOn && !_options.enabled)
        cut();
    // A wait that is no longer wanted ends now.
    if (!_options.waitForCue)
        _hold.reset();
}

void CueScheduler::lit(ScanCycle &scan, const QString &name)
{
    if (!_options.enabled)
        return;
    const QString said = name.simplified();
    if (said.isEmpty()) {
        cut();
        return;
    }
    const CueVoiceSettings wanted = _options.voiceSettings(_localeTag);
    if (!_configured || *_configured != wanted) {
        _voice.configure(wanted);
        _configured = std::make_unique<CueVoiceSettings>(wanted);
    }
    const std::uint64_t cue = ++_cue;
    _speaking = true;
    // The hold of the cue before ends as this one's begins: the tick that lit this position is
    // already under way.
    ScanCycle::Hold hold = _options.waitForCue ? scan.holdHighlight() : ScanCycle::Hold();
    _hold = std::move(hold);
    const std::weak_ptr<CueScheduler *> self = _self;
    _voice.say(said, [self, cue](const QString &error) {
        if (const auto scheduler = self.lock())
            (*scheduler)->_finished(cue, error);
    });
}

void CueScheduler::cut()
{
    // Answers still on their way for the cue being cut are stale from now on.
    ++_cue;
    if (_speaking) {
        _speaking = false;
        _voice.cut();
    }
    // What is lit now is what the person may just have chosen: it stays lit a full period more.
    _hold.reset(false);
}

void CueScheduler::_finished(std::uint64_t cue, const QString &error)
{
    if (cue != _cue)
        return;
    _speaking = false;
    if (!error.isEmpty() && !_failureTold) {
        _failureTold = true;
        _console.writeLine(QStringLiteral("Error speaking a cue: ") + error);
    }
    // Last: letting the highlight go may light the next position, and with it the next cue.
    _hold.reset();
}

} // namespace orvanel
