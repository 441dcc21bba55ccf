#include "realapp.h"

#include "aboutus.h"
#include "catalogue.h"
#include "categoryspecific.h"
#include "desktopapp.h"
#include "runasexecutable.h"
#include "navigator.h"
#include "probes.h"
#include "routes.h"
#include "scanbutton.h"
#include "screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanel::bench {

namespace {

void putKb(const char *key, std::optional<qint64> value)
{
    if (value)
        std::printf("%s %lld\n", key, static_cast<long long>(*value));
    std::fflush(stdout);
}

// Waits for the speech engine's slow start, so that steady-state figures do not include it.
bool waitForSpeechEngine(DesktopApp &app)
{
    QObject context;
    bool ready = false;
    app.speech().voiceName(&context, [&ready](const QString &) { ready = true; });
    return runUntil([&ready] { return ready; }, 60000);
}

// Counts the paint events of one window.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *window) : _window(window) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == _window)
                ++count;
        }
        return false;
    }

private:
    QWidget *_window;
};

// Reports once the first frame that paints any part of the home menu is finished.
class FirstFrame final : public QObject
{
public:
    explicit FirstFrame(QWidget *home)
    {
        home->installEventFilter(this);
        for (QWidget *child : home->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            // Runs once the whole frame has been painted and handed to the screen.
            QMetaObject::invokeMethod(this, [] {
                const qint64 now = monotonicNs();
                std::printf("paint_ns %lld\n", static_cast<long long>(now));
                putKb("hwm_kb", statusKb(0, "VmHWM"));
                putKb("rss_kb", statusKb(0, "VmRSS"));
                std::fflush(stdout);
                // The engine may still be starting; the figure is taken, so leave at once.
                std::_Exit(0);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool _seen = false;
};

// PSS, RSS and private memory (USS) of this process, as "<name>_pss_kb" etc.
void putMemory(const char *name)
{
    const QByteArray n(name);
    putKb(n + "_pss_kb", smapsRollupKb(0, "Pss"));
    putKb(n + "_rss_kb", smapsRollupKb(0, "Rss"));
    const auto clean = smapsRollupKb(0, "Private_Clean");
    const auto dirty = smapsRollupKb(0, "Private_Dirty");
    if (clean && dirty)
        putKb(n + "_uss_kb", *clean + *dirty);
    // For finding where the memory goes: every mapping at this point, in BENCH_SMAPS_DUMP.<name>.
    if (const QString dump = qEnvironmentVariable("BENCH_SMAPS_DUMP"); !dump.isEmpty()) {
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(dump + QLatin1Char('.') + QLatin1String(name));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }
}

CategorySpecific *openBoard(DesktopApp &app, const QString &category)
{
    Navigator &navigator = app.window().navigator();
    auto *board = new CategorySpecific(app.context(), navigator, category);
    navigator.push(board);
    return board;
}

QString firstCategory(DesktopApp &app)
{
    const auto bytes = app.context().assets.readBytes(catalogue::path(app.preferences().contentLanguage));
    const QList<Category> categories = catalogue::parseCategories(QString::fromUtf8(bytes.value_or("{}")));
    return categories.isEmpty() ? QString() : categories.first().name;
}

// The speech host the app started (its only child process).
qint64 speechHostPid()
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly)) {
            if (const qint64 pid = children.readAll().trimmed().split(' ').value(0).toLongLong(); pid > 0)
                return pid;
        }
    }
    return 0;
}

// CPU time (user + system) of another process, from /proc/<pid>/stat, in seconds.
std::optional<double> cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may itself hold spaces: utime and stime are the
    // 14th and 15th of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Size and time of last change of a file, to see the first bytes written after a moment: the
// speech service appends, or starts the file afresh when it reopens its output.
struct FileMark
{
    qint64 size = -1;
    qint64 changedNs = 0;
    static FileMark of(const QByteArray &path)
    {
        struct stat info {};
        if (::stat(path.constData(), &info) != 0)
            return {};
        return {static_cast<qint64>(info.st_size),
                static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    bool operator==(const FileMark &) const = default;
};

// One page turn as a user makes it: the forward arrow, then the frame it draws.
void turnPage(CategorySpecific *board)
{
    board->findChild<ScanButton *>(QStringLiteral("forwardArrow"))->click();
    runFor(100);
}

} // namespace

int runStartupChild(int argc, char **argv)
{
    const qint64 mainNs = monotonicNs();
    std::printf("main_ns %lld\n", static_cast<long long>(mainNs));
    std::fflush(stdout);
    return runAsTheExecutable(argc, argv, [](DesktopApp &app) {
        FirstFrame watch(app.window().navigator().top());
        // A frame that never comes (or came before the watch) fails the run instead of hanging it.
        QTimer::singleShot(30000, [] { std::_Exit(1); });
        return QApplication::exec();
    });
}

int runLaunchChild(int argc, char **argv)
{
    const double seconds = envNumber("BENCH_LAUNCH_SECONDS", 10);
    return runAsTheExecutable(argc, argv, [&](DesktopApp &) {
        // The host is looked up now and then: it may only be started some time after the app.
        qint64 host = 0;
        std::optional<double> hostCpu;
        const qint64 start = monotonicNs();
        runUntil([&] {
            if (host <= 0)
                host = speechHostPid();
            if (const auto cpu = cpuSecondsOf(host))
                hostCpu = cpu;
            return msSince(start) >= seconds * 1000;
        }, static_cast<int>(seconds * 1000) + 1000);
        std::printf("app_cpu %.6f\nhost_cpu %.6f\n", processCpuSeconds(), hostCpu.value_or(0));
        std::fflush(stdout);
        return 0;
    });
}

int runIdleChild(int argc, char **argv)
{
    const bool board = argc > 2 && qstrcmp(argv[2], "board") == 0;
    const double seconds = envNumber("BENCH_IDLE_SECONDS", 60);
    const int windows = static_cast<int>(envNumber("BENCH_IDLE_WINDOWS", 6));
    return runAsTheExecutable(argc, argv, [&](DesktopApp &app) {
        if (!waitForSpeechEngine(app))
            std::printf("note the speech engine did not start within 60 s\n");
        if (board) {
            app.preferences().iconsPerPage = 16;
            openBoard(app, QStringLiteral("Food"));
        }
        // Pictures decoded and the first ticks drawn before the measurement starts.
        runFor(3000);
        int ticks = 0;
        QObject::connect(app.window().navigator().top(), &Screen::scanTicked, [&ticks] { ++ticks; });
        PaintCounter paints(&app.window());
        const QHash<QString, double> threadsBefore = threadCpuSeconds();
        for (int w = 0; w < windows; ++w) {
            const double cpu = processCpuSeconds();
            const qint64 start = monotonicNs();
            runFor(static_cast<int>(seconds * 1000 / windows));
            std::printf("window %.6f %.6f\n", processCpuSeconds() - cpu, msSince(start) / 1000);
            std::fflush(stdout);
        }
        std::printf("ticks %d\npaints %d\n", ticks, paints.count);
        const QHash<QString, double> threadsAfter = threadCpuSeconds();
        for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it) {
            const double used = it.value() - threadsBefore.value(it.key());
            if (used > 0)
                std::printf("thread %s %.3f\n", qPrintable(QString(it.key()).replace(QLatin1Char(' '), QLatin1Char('_'))), used);
        }
        std::fflush(stdout);
        return 0;
    });
}

int runMemoryChild(int argc, char **argv)
{
    return runAsTheExecutable(argc, argv, [](DesktopApp &app) {
        if (!waitForSpeechEngine(app))
            std::printf("note the speech engine did not start within 60 s\n");
        Navigator &navigator = app.window().navigator();
        const auto visit = [&](const QString &route, int ms) {
            navigator.pushNamed(route);
            runFor(ms);
        };
        runFor(500);
        putMemory("start");
        visit(QStringLiteral("category_selection"), 600);
        openBoard(app, firstCategory(app));
        runFor(600);
        navigator.popTop();
        navigator.popTop();
        visit(routes::xylophonePage, 500);
        navigator.popTop();
        visit(routes::settingsScreen, 500);
        visit(routes::languagePage, 800);
        navigator.popTop();
        navigator.popTop();
        visit(routes::aboutUs, 500);
        if (auto *about = qobject_cast<AboutUs *>(navigator.top())) {
            about->setCurrentTab(AboutUs::Credits);
            runFor(500);
        }
        navigator.popTop();
        runFor(1500);
        putMemory("visited");
        putKb("visited_qt_unshared_pss_kb", pssWithQtUnsharedKb());
        if (const qint64 daemon = qEnvironmentVariable("BENCH_SPEECHD_PID").toLongLong(); daemon > 0)
            putKb("daemon_pss_kb", familyPssKb(daemon));
        if (const qint64 host = speechHostPid(); host > 0)
            putKb("host_pss_kb", smapsRollupKb(host, "Pss"));

        // Page turns on the default board (4 per page): once round every page, then ten more.
        CategorySpecific *board = openBoard(app, QStringLiteral("Food"));
        runFor(500);
        putMemory("board_open");
        const qint64 pages = (board->symbolCount() + board->iconsPerPage() - 1) / board->iconsPerPage();
        for (qint64 i = 0; i < pages; ++i)
            turnPage(board);
        runFor(500);
        putMemory("turns_before");
        for (int i = 0; i < 10; ++i)
            turnPage(board);
        runFor(500);
        putMemory("turns_after");
        // A word spoken, so that the engine is as warm as it gets on a board.
        board->findChild<QAbstractButton *>(QStringLiteral("symbolCard0"))->click();
        runFor(3000);
        putMemory("spoken");
        if (const qint64 host = speechHostPid(); host > 0)
            putKb("spoken_host_pss_kb", smapsRollupKb(host, "Pss"));
        std::printf("pages %lld\n", static_cast<long long>(pages));
        std::fflush(stdout);
        // The engine is up; a normal exit is quick.
        return 0;
    });
}

int runSpeechChild(int argc, char **argv)
{
    const QByteArray audio = qgetenv("BENCH_SPEECH_AUDIO");
    const int runs = static_cast<int>(envNumber("BENCH_RUNS", 11));
    return runAsTheExecutable(argc, argv, [&](DesktopApp &app) {
        if (audio.isEmpty() || !waitForSpeechEngine(app)) {
            std::printf("note no speech engine with a file sink\n");
            return 1;
        }
        CategorySpecific *board = openBoard(app, firstCategory(app));
        if (!runUntil([board] { return board->symbolCount() > 0; }, 10000))
            return 1;
        runFor(500);
        auto *card = board->findChild<QAbstractButton *>(QStringLiteral("symbolCard0"));
        // Until the file has not changed for half a second: the words are out.
        const auto quiet = [&audio] {
            FileMark last = FileMark::of(audio);
            qint64 since = monotonicNs();
            runUntil([&] {
                const FileMark now = FileMark::of(audio);
                if (!(now == last)) {
                    last = now;
                    since = monotonicNs();
                }
                return msSince(since) > 500;
            }, 30000);
        };
        // The first request also sets the language and lets the engine list its voices: until its
        // words are out.
        const FileMark cold = FileMark::of(audio);
        card->click();
        runUntil([&] { return !(FileMark::of(audio) == cold); }, 60000);
        quiet();
        for (int i = 0; i < runs; ++i) {
            const FileMark before = FileMark::of(audio);
            const qint64 tap = monotonicNs();
            card->click();
            // Polled every millisecond, so the figure is the engine's, not the polling's.
            while (FileMark::of(audio) == before && msSince(tap) < 10000)
                runFor(1);
            if (FileMark::of(audio) == before) {
                std::printf("note no audio within 10 s\n");
                continue;
            }
            std::printf("first_audio_ms %.3f\n", msSince(tap));
            std::fflush(stdout);
            quiet();
        }
        return 0;
    });
}

int runColdSpeechChild(int argc, char **argv)
{
    const QByteArray audio = qgetenv("BENCH_SPEECH_AUDIO");
    return runAsTheExecutable(argc, argv, [&](DesktopApp &app) {
        if (audio.isEmpty()) {
            std::printf("note no speech engine with a file sink\n");
            return 1;
        }
        // Nothing waits for the engine here: the user does not know it exists.
        runFor(1000);
        const qint64 opened = monotonicNs();
        app.window().navigator().pushNamed(QStringLiteral("category_selection"));
        // Answered once what the categories asked of the engine is done (requests go in order).
        QObject context;
        app.speech().voiceName(&context, [opened](const QString &) {
            std::printf("ready_ms %.3f\n", msSince(opened));
            std::fflush(stdout);
        });
        runFor(1500);
        CategorySpecific *board = openBoard(app, firstCategory(app));
        if (!runUntil([board] { return board->symbolCount() > 0; }, 10000))
            return 1;
        runFor(1500);
        auto *card = board->findChild<QAbstractButton *>(QStringLiteral("symbolCard0"));
        const FileMark before = FileMark::of(audio);
        const qint64 tap = monotonicNs();
        card->click();
        while (FileMark::of(audio) == before && msSince(tap) < 30000)
            runFor(1);
        if (FileMark::of(audio) == before) {
            std::printf("note no audio within 30 s\n");
            return 1;
        }
        std::printf("cold_audio_ms %.3f\n", msSince(tap));
        std::fflush(stdout);
        return 0;
    });
}

} // namespace orvanel::bench
