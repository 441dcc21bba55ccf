#pragma once

#include <QString>
#include <QtGlobal>

// Fixtures that only some platforms can make; one implementation file per platform. Each
// `whyNo…` answers why the fixture cannot be made here (the text a skipped test gives), or an empty
// string when it can.
namespace orvanel::test {

[[nodiscard]] QString whyNoSymbolicLinks();
[[nodiscard]] QString whyNoFifos();
// Whether an import may be run on a worker thread here (it draws placeholder cards' labels there).
[[nodiscard]] QString whyNoImportOnAWorkerThread();
// A FIFO (named pipe) at `path`; false when it could not be made.
[[nodiscard]] bool makeFifo(const QString &path);
// Opens the FIFO at `path` for writing and closes it again, so that a reader waiting in its open()
// goes on (and reads nothing); false when no reader was waiting.
bool releaseFifoReaders(const QString &path);

// A sound output whose playback really runs and really reports its end: a private PulseAudio with
// a null sink, started in `folder` and stopped with this object. Under Wine, whose sound goes to
// the PulseAudio server of the Unix side, it is the one the Windows test script started and named
// in PULSE_SERVER. Without any, Qt still loads and plays sounds but never reports an end.
class PrivateSoundSink
{
public:
    explicit PrivateSoundSink(const QString &folder);
    ~PrivateSoundSink();
    PrivateSoundSink(const PrivateSoundSink &) = delete;
    PrivateSoundSink &operator=(const PrivateSoundSink &) = delete;

    [[nodiscard]] QString whyNone() const { return _whyNone; }

private:
    QString _whyNone;
    qint64 _pid = 0;
};

} // namespace orvanel::test
