#pragma once

#include "texttospeech.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace orvanel {

class Clock;
class SpeechHostLauncher;

// How patiently the app treats its speech host.
struct SpeechHostTiming
{
    // A host that has not said it is ready by then is ended and started again: its engine is
    // blocked (a wedged speech service can block the engine's start for ever).
    std::chrono::milliseconds startDeadline{60000};
    // Likewise a host that has not answered one request by then. Longer than the engine's own
    // longest wait (20 s for its voice list, on the first request after it found its service).
    std::chrono::milliseconds answerDeadline{30000};
    // No answer for this long while requests wait (the screens' own watchdog time): the engine
    // counts as wedged, and only a few more requests may wait.
    std::chrono::milliseconds wedgedAfter{20000};
    // The wait before a new host, doubled after every host that ends without having answered a
    // request well since the one before, up to the longest.
    std::chrono::milliseconds firstRestart{500};
    std::chrono::milliseconds longestRestart{10000};
};

// Speech through the speech host process (orvanel-speech), which owns the engine: whatever the
// engine's libraries do when the speech service dies or hangs (crash, block for ever) ends or
// blocks that process only. The host is started at once, so the engine's slow start runs while
// the user finds a symbol; one host at a time; a host that ends or stops answering is started
// again after a back-off on the clock. Requests go to the host one at a time, in the order made;
// those made while it starts wait for it. The request being answered when a host ends fails with
// one error. While the engine has not answered for `wedgedAfter`, only a few requests wait and
// further ones fail at once, so a wedged engine costs a bounded amount.
class HostedTextToSpeechFactory final : public TextToSpeechFactory
{
public:
    // While the engine is counted as wedged, at most this many requests wait.
    static constexpr int wedgedWaitingLimit = 4;

    HostedTextToSpeechFactory(Clock &clock, std::unique_ptr<SpeechHostLauncher> launcher,
                              SpeechHostTiming timing);
    ~HostedTextToSpeechFactory() override;
    HostedTextToSpeechFactory(const HostedTextToSpeechFactory &) = delete;
    HostedTextToSpeechFactory &operator=(const HostedTextToSpeechFactory &) = delete;

    [[nodiscard]] std::unique_ptr<TextToSpeech> create() override;

    // The name of the voice the engine speaks with now, answered like the handles' calls (not at
    // all if the engine fails).
    void voiceName(const QObject *context, std::function<void(const QString &)> done);

    class Core;

private:
    std::shared_ptr<Core> _core;
};

} // namespace orvanel
