// Starts the real app more than once in one user session (a private HOME, XDG folders and
// runtime folder, no display): a later start hands its request to the running one and ends.
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

using namespace std::chrono_literals;

namespace {
// Which file is at `path` (a new file may reuse a removed one's inode, not its change time);
// empty when there is none.
QString fileIdentity(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2.%3").arg(info.st_ino).arg(info.st_ctim.tv_sec).arg(info.st_ctim.tv_nsec);
}
} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneOrvanelPerSession();
    void aSocketLeftByACrashIsNoObstacle();

private:
    // Starts the app in the session's folder `cwd`; its console is read into `_consoles`.
    QProcess *start(const QStringList &arguments);
    [[nodiscard]] QString console(QProcess *app) const { return QString::fromUtf8(_consoles.value(app)); }
    [[nodiscard]] QString socketPath() const { return _dir->filePath(QStringLiteral("run/orvanel.socket")); }
    [[nodiscard]] bool listening(QProcess *app);

    std::unique_ptr<QTemporaryDir> _dir;
    QList<QProcess *> _apps;
    QHash<QProcess *, QByteArray> _consoles;
};

QProcess *TestSecondStart::start(const QStringList &arguments)
{
    auto *app = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = _dir->path();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app->setProcessEnvironment(env);
    app->setWorkingDirectory(root + QStringLiteral("/cwd"));
    app->setProcessChannelMode(QProcess::MergedChannels);
    connect(app, &QProcess::readyRead, this, [this, app] { _consoles[app] += app->readAll(); });
    app->start(QStringLiteral(ORVANEL_APP), arguments);
    _apps.append(app);
    return app;
}

bool TestSecondStart::listening(QProcess *app)
{
    return app->state() == QProcess::Running && QFileInfo::exists(socketPath());
}

void TestSecondStart::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    const QDir root(_dir->path());
    for (const char *sub : {"home", "run", "config", "data", "cache", "cwd"})
        QVERIFY(root.mkpath(QLatin1String(sub)));
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSecondStart::cleanup()
{
    for (QProcess *app : std::as_const(_apps)) {
        if (app->state() != QProcess::NotRunning) {
            app->kill();
            app->waitForFinished(5000);
        }
        if (QTest::currentTestFailed())
            qInfo().noquote() << "--- console of" << app->arguments() << "---\n" << console(app);
    }
    qDeleteAll(_apps);
    _apps.clear();
    _consoles.clear();
    // The app's speech host starts a speech-dispatcher under the private runtime folder.
    const QDir pids(_dir->filePath(QStringLiteral("run/speech-dispatcher/pid")));
    for (const QString &name : pids.entryList({QStringLiteral("*.pid")}, QDir::Files)) {
        QFile file(pids.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            if (const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toLongLong()); pid > 0)
                ::kill(pid, SIGTERM);
        }
    }
    _dir.reset();
}

void TestSecondStart::oneOrvanelPerSession()
{
    QFile board(_dir->filePath(QStringLiteral("cwd/School.obz")));
    QVERIFY(board.open(QIODevice::WriteOnly));
    board.write("not really a board set");
    board.close();
    const QString boardPath = QFileInfo(board).absoluteFilePath();

    QProcess *first = start({});
    QTRY_VERIFY_WITH_TIMEOUT(listening(first), 30000);

    // "Open with Orvanel" on a board file, from another folder: the path the first gets is whole.
    QElapsedTimer took;
    took.start();
    QProcess *second = start({QStringLiteral("School.obz"), QStringLiteral("notes.txt")});
    QVERIFY(second->waitForFinished(15000));
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(console(second).contains(QStringLiteral("Orvanel is already running; it was asked to open the set-up "
                                                     "window and offer %1.").arg(boardPath)),
             qPrintable(console(second)));
    // What it ignored is said where it was started.
    QVERIFY(console(second).contains(QLatin1String("Ignored on the command line: notes.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(console(first).contains(QStringLiteral("A later start of Orvanel asked this one to open "
                                                                    "the set-up window and offer %1.")
                                                         .arg(boardPath)),
                             10000);
    QVERIFY(!console(first).contains(QLatin1String("notes.txt")));

    // The desktop entry's "Set up Orvanel", and a plain start: the same running app.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--setup")}, QStringList{}}) {
        QProcess *later = start(arguments);
        QVERIFY(later->waitForFinished(15000));
        QCOMPARE(later->exitCode(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(console(first).contains(QLatin1String("asked this one to come to the front")), 10000);
    QVERIFY(console(first).contains(QLatin1String("asked this one to open the set-up window.")));
    QCOMPARE(first->state(), QProcess::Running);
}

// Killed, the app leaves its socket behind; the next start removes it only once nobody answers
// there, and then serves later starts itself.
void TestSecondStart::aSocketLeftByACrashIsNoObstacle()
{
    QProcess *crashed = start({});
    QTRY_VERIFY_WITH_TIMEOUT(listening(crashed), 30000);
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));
    const QString stale = fileIdentity(socketPath());
    QVERIFY(!stale.isEmpty());

    // Listening once the socket is a new one.
    QProcess *next = start({});
    QTRY_VERIFY_WITH_TIMEOUT(listening(next) && fileIdentity(socketPath()) != stale, 30000);
    QVERIFY2(!console(next).contains(QLatin1String("cannot listen")), qPrintable(console(next)));
    QProcess *later = start({QStringLiteral("--setup")});
    QVERIFY(later->waitForFinished(15000));
    QCOMPARE(later->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(console(next).contains(QLatin1String("asked this one to open the set-up window.")), 10000);
}

ORVANEL_TEST_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
