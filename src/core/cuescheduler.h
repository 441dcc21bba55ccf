#pragma once

#include "cueoptions.h"
#include "scancycle.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace orvanel {

class Console;
class CueVoice;

// Auditory scanning: names each position through the cue voice as the highlight reaches it.
// Only the newest cue is ever heard: each one cuts the one before, so a slow voice never falls
// behind the highlight. With "wait for the cue" the highlight stays until its cue has been said;
// a cue that fails lets it go at once. A cue that cannot be said is silent, with one console line
// for the whole run, and never a box on the screen.
class CueScheduler
{
public:
    CueScheduler(CueVoice &voice, Console &console);
    ~CueScheduler();
    CueScheduler(const CueScheduler &) = delete;
    CueScheduler &operator=(const CueScheduler &) = delete;

    // How cues sound, whether they are said at all, and the content's language ("en-US",
    // "ta-IN"); used from the next cue on. Turning cues off cuts the one being said.
    void setOptions(const CueOptions &options, const QString &localeTag);
    [[nodiscard]] const CueOptions &options() const { return _options; }
    // The voice was set up by someone else meanwhile (a sample in the set-up window): it is set up
    // again before the next cue.
    void voiceChanged() { _configured.reset(); }

    // The highlight of `scan` has just moved to the position called `name`. An empty name (a
    // place without a control) cuts the cue before and says nothing.
    void lit(ScanCycle &scan, const QString &name);
    // The person chose, the screen changed or the scan stopped: the cue stops at once and the
    // highlight is free to move.
    void cut();
    [[nodiscard]] bool isSpeaking() const { return _speaking; }

    // The content language's locale tag for the speech engine.
    [[nodiscard]] static QString localeTagFor(const QString &contentLanguage);

private:
    void _finished(std::uint64_t cue, const QString &error);

    CueVoice &_voice;
    Console &_console;
    CueOptions _options;
    QString _localeTag = QStringLiteral("en-US");
    std::unique_ptr<CueVoiceSettings> _configured; // as the voice was last set up; none: unknown
    std::uint64_t _cue = 0;                        // the newest cue; answers for older ones are stale
    bool _speaking = false;
    bool _failureTold = false;
    ScanCycle::Hold _hold;
    // Answers that come after the scheduler has gone find it expired.
    std::shared_ptr<CueScheduler *> _self;
};

} // namespace orvanel
