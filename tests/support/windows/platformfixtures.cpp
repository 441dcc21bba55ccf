#include "platformfixtures.h"

namespace orvanel::test {

QString whyNoSymbolicLinks()
{
    return QStringLiteral("symbolic links need a privilege on Windows, and QFile::link makes a .lnk "
                          "shortcut instead");
}

QString whyNoFifos()
{
    return QStringLiteral("Windows has no FIFOs in folders; its device names, which would block or "
                          "read nothing in the same way, are refused by the path rules");
}

// Under Wine, on the offscreen platform, Qt's font code crashed now and then while an import
// drew placeholder labels on its worker thread; not yet seen on a real Windows, nor ruled out.
QString whyNoImportOnAWorkerThread()
{
    return QStringLiteral("an import drawing labels on a worker thread crashed now and then under Wine "
                          "(inside Qt's font code); to be checked on a real Windows");
}

bool makeFifo(const QString &)
{
    return false;
}

bool releaseFifoReaders(const QString &)
{
    return false;
}

// A Windows program cannot start a Unix sound server; the Windows test script starts one for Wine
// and names it in PULSE_SERVER, which Wine passes on (it passes no QT_ variables, but this one).
PrivateSoundSink::PrivateSoundSink(const QString &)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        _whyNone = QStringLiteral("no private PulseAudio: PULSE_SERVER names none (under Wine the Windows "
                                  "test script starts one)");
}

PrivateSoundSink::~PrivateSoundSink() = default;

} // namespace orvanel::test
