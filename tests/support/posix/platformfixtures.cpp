/*
 * Makes the fixtures for POSIX systems, where links, FIFOs and imports on a worker thread give no
 * reason to skip. PrivateSoundSink starts a PulseAudio daemon and points this process at it
 * through environment variables, so it has to be built before the process first connects to a
 * sound server.
 */
#include "platformfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel::test {

QString whyNoSymbolicLinks()
{
    return {};
}

QString whyNoFifos()
{
    return {};
}

QString whyNoImportOnAWorkerThread()
{
    return {};
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool releaseFifoReaders(const QString &path)
{
    // Without a reader a non-blocking open for writing fails, which is the answer.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0)
        return false;
    ::close(writer);
    return true;
}

PrivateSoundSink::PrivateSoundSink(const QString &folder)
{
    const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulse.isEmpty()) {
        _whyNone = QStringLiteral("no private PulseAudio: the pulseaudio program is not installed");
        return;
    }
    QDir().mkpath(folder);
    // The socket takes clients without authentication, so the folder's permissions decide who can
    // reach it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = folder + QStringLiteral("/native");
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    daemon.setProcessEnvironment(env);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(pulse, {QStringLiteral("--daemonize=yes"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=yes"),
                         QStringLiteral("--exit-idle-time=20"), QStringLiteral("--log-level=error"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                         QStringLiteral("--load=module-null-sink sink_name=orvanel_test")});
    // With --daemonize=yes the started program exits once the daemon is up or has failed, so its
    // end marks the result of the start-up.
    if (!daemon.waitForFinished(30000) || daemon.exitCode() != 0 || !QFileInfo::exists(socket)) {
        _whyNone = QStringLiteral("no private PulseAudio: it did not start");
        return;
    }
    // The daemon is another process than the one started above, so its id comes from its own file;
    // unreadable text leaves _pid at 0.
    QFile pid(folder + QStringLiteral("/pulse/pid"));
    if (pid.open(QIODevice::ReadOnly))
        _pid = pid.readAll().trimmed().toLongLong();
    // Set only after success, so a failed start leaves the environment as it was.
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
    qputenv("PULSE_COOKIE", (folder + QStringLiteral("/cookie")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
}

PrivateSoundSink::~PrivateSoundSink()
{
    // kill() with 0 would signal the test's own process group.
    if (_pid > 0)
        ::kill(static_cast<pid_t>(_pid), SIGTERM);
}

} // namespace orvanel::test
