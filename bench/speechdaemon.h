#pragma once

#include <QString>
#include <QTemporaryDir>

namespace orvanel::bench {

// A speech-dispatcher of the bench's own, on a private socket, with its audio written to a file:
// the app's real engine then starts the same way on every machine, needs no audio server, and
// never touches a session's own daemon. SPEECHD_ADDRESS points this process and its children at it,
// BENCH_SPEECH_AUDIO at its audio file.
class SpeechDaemon
{
public:
    SpeechDaemon() = default;
    ~SpeechDaemon();
    SpeechDaemon(const SpeechDaemon &) = delete;
    SpeechDaemon &operator=(const SpeechDaemon &) = delete;

    // False, with the reason, when it cannot run here.
    bool start(QString *why);
    [[nodiscard]] qint64 pid() const { return _pid; }

private:
    QTemporaryDir _dir;
    qint64 _pid = 0;
};

} // namespace orvanel::bench
