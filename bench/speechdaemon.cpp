/*
 * Runs a private speech-dispatcher whose files all live in one temporary folder. start() copies
 * the system's configuration there, adds an audio output that writes to a file, launches the
 * daemon and waits for its socket and pid file. Only then does it read the pid and set the
 * environment variables, so a child that is to use this daemon must be started after start() has
 * returned true. A failed start leaves the reason in *why and the environment untouched. The
 * destructor stops the daemon by its pid, before the folder member is destroyed.
 */
#include "speechdaemon.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace orvanel::bench {

SpeechDaemon::~SpeechDaemon()
{
    // Zero means no daemon is known. It must not reach kill(), where 0 stands for the caller's
    // whole process group.
    if (_pid <= 0)
        return;
    ::kill(static_cast<pid_t>(_pid), SIGTERM);
    // Gone before its folder is removed, or it may still be writing there.
    const QString alive = QStringLiteral("/proc/%1").arg(_pid);
    // The daemon has detached and is no child to wait for, so its /proc entry is watched instead,
    // for at most 100 x 20 ms = 2 s.
    for (int i = 0; i < 100 && QFileInfo::exists(alive); ++i)
        QThread::msleep(20);
}

bool SpeechDaemon::start(QString *why)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    const QDir system(QStringLiteral("/etc/speech-dispatcher"));
    if (daemon.isEmpty() || !system.exists()) {
        *why = QStringLiteral("speech-dispatcher is not installed (tools/install-deps.sh installs it)");
        return false;
    }
    if (!_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = _dir.filePath(QStringLiteral("config"));
    QDirIterator it(system.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The relative path keeps the folder layout: modules/a.conf under the system folder
        // becomes config/modules/a.conf.
        const QString target = config + QLatin1Char('/') + system.relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
        // Copies keep the system's read-only modes; the folder must be removable afterwards.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    // Appending works on a read-only original because the loop above has given the owner write
    // permission.
    QFile conf(config + QStringLiteral("/speechd.conf"));
    if (!conf.open(QIODevice::Append | QIODevice::Text)) {
        *why = QStringLiteral("cannot write its configuration");
        return false;
    }
    // The leading newline keeps the first setting off a last line that has no line end.
    conf.write(QStringLiteral("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"file:'%1',raw\"\n")
                   .arg(_dir.filePath(QStringLiteral("tts.raw")))
                   .toUtf8());
    // Closing writes out the buffered text before the daemon reads the file.
    conf.close();

    const QString socket = _dir.filePath(QStringLiteral("speechd.sock"));
    const QString pidFile = _dir.filePath(QStringLiteral("speechd.pid"));
    QDir().mkpath(_dir.filePath(QStringLiteral("log")));
    // Its own idle time-out too, so that a bench that dies leaves no daemon behind for long.
    QProcess launcher;
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    // With -d the daemon detaches and the launched process ends, so the wait below is for the
    // launch, not for the daemon's life. The 900 is in seconds.
    launcher.start(daemon, {QStringLiteral("-d"), QStringLiteral("-C"), config, QStringLiteral("-c"),
                            QStringLiteral("unix_socket"), QStringLiteral("-S"), socket, QStringLiteral("-t"),
                            QStringLiteral("900"), QStringLiteral("-P"), pidFile, QStringLiteral("-L"),
                            _dir.filePath(QStringLiteral("log"))});
    if (!launcher.waitForFinished(30000) || launcher.exitCode() != 0) {
        *why = QStringLiteral("speech-dispatcher did not start (%1)").arg(launcher.errorString());
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // The pid file can exist before its number is in it, hence the test on its size.
    while (!(QFileInfo::exists(socket) && QFileInfo(pidFile).size() > 0)) {
        if (waited.elapsed() > 30000) {
            *why = QStringLiteral("speech-dispatcher did not open its socket");
            return false;
        }
        QThread::msleep(20);
    }
    // The daemon rewrites its pid file once it has detached; give it that moment.
    QThread::msleep(200);
    QFile pid(pidFile);
    if (pid.open(QIODevice::ReadOnly))
        _pid = pid.readAll().trimmed().toLongLong();
    // Children inherit both variables. The audio path must be the one written into the
    // configuration above.
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
    qputenv("BENCH_SPEECH_AUDIO", _dir.filePath(QStringLiteral("tts.raw")).toUtf8());
    return true;
}

} // namespace orvanel::bench
