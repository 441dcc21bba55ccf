#pragma once

#include "texttospeech.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace orvanel {

class Clock;
class Console;
class SpeechHostLauncher;
struct SpeechAnswer;
struct SpeechRequest;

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
    // counts as wedged, and only a few more requests may wait. Also the longest a request waits
    // to be sent: by then its screen has reported it as failed, so it must never be spoken.
    std::chrono::milliseconds wedgedAfter{20000};
    // The wait before a new host starts by itself, doubled after every host that ends without
    // having answered a request well since the one before, up to the longest. A request that
    // finds no host running starts one at once.
    std::chrono::milliseconds firstRestart{500};
    std::chrono::milliseconds longestRestart{10000};
};

// Speech through the speech host process (orvanel-speech), which owns the engine: whatever the
// engine's libraries do when the speech service dies or hangs (crash, block for ever) ends or
// blocks that process only. The host is started at once, so that it is there when the user
// finds a symbol; one host at a time. Requests go to the host one at a time, in the order made;
// those made while it starts wait for it, for `wedgedAfter` at most, and a request whose context
// is gone is not sent at all; one already sent whose context goes is withdrawn from the host,
// which then never speaks it, or stops its words. The request being answered when a host ends
// fails with one error.
//
// A host that ends after it was ready is started again after a back-off on the clock (while
// nothing waits, only a few times in a row). A host that could not start (missing, not
// executable, ended or hung before it was ready) fails the waiting requests at once with the
// reason, says that reason on the console once, and is not started again until the next
// request. A new host is told the last language, rate and volume before the queue goes on. While
// the engine has not answered for `wedgedAfter`, only a few requests wait and further ones fail
// at once, so a wedged engine costs a bounded amount.
//
// prepareToSpeak() asks the host to get its engine ready (its voices read) once; every later
// host is asked again when it is ready. It starts no host itself.
class HostedTextToSpeechFactory final : public TextToSpeechFactory
{
public:
    // While the engine is counted as wedged, at most this many requests wait.
    static constexpr int wedgedWaitingLimit = 4;

    // While nothing waits, a host that keeps ending is started again by itself at most this many
    // times in a row; then the next request starts one.
    static constexpr int idleRestartLimit = 3;

    // Whether the host starts with the factory, or with the first request.
    enum class Start { AtOnce, OnFirstRequest };

    HostedTextToSpeechFactory(Clock &clock, Console &console, std::unique_ptr<SpeechHostLauncher> launcher,
                              SpeechHostTiming timing, Start start = Start::AtOnce);
    ~HostedTextToSpeechFactory() override;
    HostedTextToSpeechFactory(const HostedTextToSpeechFactory &) = delete;
    HostedTextToSpeechFactory &operator=(const HostedTextToSpeechFactory &) = delete;

    [[nodiscard]] std::unique_ptr<TextToSpeech> create() override;
    void prepareToSpeak() override;

    // The name of the voice the engine speaks with now, answered like the handles' calls (not at
    // all if the engine fails).
    void voiceName(const QObject *context, std::function<void(const QString &)> done);

    // Any request, queued and answered like the handles' calls (never inside this call; not at
    // all once `context` is destroyed, which withdraws it from the host). A successful
    // "setVoice" or "setOutput" is told again to a new host, like the language.
    void request(const SpeechRequest &request, const QObject *context,
                 std::function<void(const SpeechAnswer &)> answer);

    class Core;

private:
    std::shared_ptr<Core> _core;
};

} // namespace orvanel
