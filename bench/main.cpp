// `make bench`: the figures of the app that matter to its users, each the median of several runs,
// printed as one table and written as JSON. Not a test: nothing here passes or fails a build.
#include "cues.h"
#include "inprocess.h"
#include "probes.h"
#include "rate.h"
#include "realapp.h"
#include "report.h"
#include "speechdaemon.h"
#include "vocabularyimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace orvanel::bench;

namespace {

// What a child printed, kept in two forms: split on spaces for the measured values, and as whole
// trimmed lines for text that may itself hold spaces. startNs is read on the same clock as the
// child's own timestamps, so the two can be subtracted.
struct ChildOutput
{
    // True after a normal exit with code 0 inside the time limit. The lines are filled in either
    // case, so a caller that wants complete runs must test this as well.
    bool ok = false;
    qint64 startNs = 0;
    QList<QStringList> lines; // "key value..." split on spaces
    QList<QByteArray> rawLines;
    QString errors;

    [[nodiscard]] std::optional<double> value(const QString &key) const
    {
        for (const QStringList &l : lines) {
            if (l.size() > 1 && l[0] == key)
                return l[1].toDouble();
        }
        return std::nullopt;
    }
    // Keeps repeated keys in the order they were printed. A line holding just the key is included
    // too, so callers reach its later fields with a size check or QStringList::value().
    [[nodiscard]] QList<QStringList> all(const QString &key) const
    {
        QList<QStringList> out;
        for (const QStringList &l : lines) {
            if (!l.isEmpty() && l[0] == key)
                out.append(l);
        }
        return out;
    }
};

// This program again, in one of its child modes.
class Child
{
public:
    // Starts the process at once and doesn't wait for it, which lets measureIdle() run two
    // children side by side.
    explicit Child(const QStringList &arguments)
    {
        _process.setProgram(QCoreApplication::applicationFilePath());
        _process.setArguments(arguments);
        // Taken before start(), so the cost of spawning the process is part of every time measured
        // from it.
        _output.startNs = monotonicNs();
        _process.start();
    }
    // Blocks until the child ends, then reads all it wrote. Call it once per Child: the output is
    // appended to _output, and the pipes are drained by the first call.
    ChildOutput finish(int timeoutMs)
    {
        const bool finished = _process.waitForFinished(timeoutMs);
        if (!finished) {
            // Past the time limit the child is killed and given up to 5 s to be reaped. What it
            // had printed by then is still parsed below, but ok stays false because finished is
            // false.
            _process.kill();
            _process.waitForFinished(5000);
        }
        _output.ok = finished && _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
        for (const QByteArray &line : _process.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            _output.rawLines.append(line.trimmed());
            _output.lines.append(QString::fromUtf8(line.trimmed()).split(QLatin1Char(' ')));
        }
        _output.errors = QString::fromUtf8(_process.readAllStandardError()).trimmed();
        // A failure is reported here with the last 2000 characters of the child's errors, so
        // callers can drop the run without a message of their own.
        if (!_output.ok)
            std::fprintf(stderr, "bench: %s failed:\n%s\n", qPrintable(_process.arguments().join(u' ')),
                         qPrintable(_output.errors.right(2000)));
        return _output;
    }

private:
    QProcess _process;
    ChildOutput _output;
};

// The kernel's kB are 1024 bytes and the report's MB are a million: 40000 kB becomes 40.96 MB.
double mb(double kb) { return kb * 1024 / 1e6; }

// Progress goes to stderr, which leaves stdout to the result table, and is flushed so that it
// shows before a long measurement starts.
void status(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::fflush(stderr);
}

// Two separate sets of children: one per run for the time to the first frame, then at most three
// for CPU time, since each of those lasts as long as the launch window.
void measureStartup(Report &report, int runs)
{
    Figure frame{QStringLiteral("startup.firstFrame"), QStringLiteral("start-up"),
                 QStringLiteral("process start to first home frame"), QStringLiteral("ms"), {}, 300.0, {}};
    Figure toMain{QStringLiteral("startup.toMain"), QStringLiteral("start-up"),
                  QStringLiteral("process start to main()"), QStringLiteral("ms"), {}, std::nullopt, {}};
    Figure peak{QStringLiteral("startup.peakRss"), QStringLiteral("start-up"),
                QStringLiteral("peak RSS at first frame"), QStringLiteral("MB"), {}, std::nullopt, {}};
    for (int i = 0; i < runs; ++i) {
        const ChildOutput out = Child({QStringLiteral("--startup-child")}).finish(60000);
        const auto paint = out.value(QStringLiteral("paint_ns"));
        const auto main = out.value(QStringLiteral("main_ns"));
        // A run counts for both times or for neither, so the two figures rest on the same starts.
        // The peak memory below is optional and may have fewer runs.
        if (!out.ok || !paint || !main)
            continue;
        // Both are monotonic nanoseconds: a paint at 5,250,000,000 after a spawn at 5,000,000,000
        // gives 250 ms.
        frame.runs.push_back((*paint - static_cast<double>(out.startNs)) / 1e6);
        toMain.runs.push_back((*main - static_cast<double>(out.startNs)) / 1e6);
        if (const auto hwm = out.value(QStringLiteral("hwm_kb")))
            peak.runs.push_back(mb(*hwm));
    }
    Figure launch{QStringLiteral("startup.launchCpu"), QStringLiteral("start-up"),
                  QStringLiteral("app + speech host CPU, launch to idle"), QStringLiteral("CPU-s"), {}, 0.5, {}};
    double hostCpu = 0;
    const double launchSeconds = envNumber("BENCH_LAUNCH_SECONDS", 10);
    for (int i = 0; i < std::min(runs, 3); ++i) {
        // The limit is the launch window plus a minute for starting and stopping: 10 s gives 70000
        // ms.
        const ChildOutput out = Child({QStringLiteral("--launch-child")}).finish(static_cast<int>(launchSeconds * 1000) + 60000);
        const auto app = out.value(QStringLiteral("app_cpu"));
        const auto host = out.value(QStringLiteral("host_cpu"));
        if (!out.ok || !app || !host)
            continue;
        launch.runs.push_back(*app + *host);
        // Summed over the accepted runs alone, so dividing by launch.runs.size() below gives a
        // true mean. With no accepted run the note shows 0 and the division is skipped.
        hostCpu += *host;
    }
    launch.note = QStringLiteral("the first %1 s on the home menu, nothing chosen; of it the speech host %2 CPU-s (mean)")
                      .arg(launchSeconds)
                      .arg(launch.runs.empty() ? 0.0 : hostCpu / static_cast<double>(launch.runs.size()), 0, 'f', 2);
    frame.note = QStringLiteral("from the bench's spawn of the real app (offscreen) to the end of its first paint");
    report.add(frame);
    report.add(toMain);
    report.add(peak);
    report.add(launch);
}

// Every figure here comes from the same children: each run is one app process that reports its
// memory at several points. A value a child leaves out costs that one figure a run and not the
// others.
void measureMemory(Report &report, int runs, qint64 daemonPid)
{
    Figure visited{QStringLiteral("memory.pss"), QStringLiteral("memory"),
                   QStringLiteral("app PSS after visiting every screen"), QStringLiteral("MB"), {}, 45.0, {}};
    Figure privateMemory{QStringLiteral("memory.uss"), QStringLiteral("memory"),
                         QStringLiteral("app private memory (USS) at the same point"), QStringLiteral("MB"), {}, std::nullopt, {}};
    Figure qtAlone{QStringLiteral("memory.pssQtUnshared"), QStringLiteral("memory"),
                   QStringLiteral("app PSS, Qt libraries not shared"), QStringLiteral("MB"), {}, 45.0, {}};
    Figure resident{QStringLiteral("memory.rss"), QStringLiteral("memory"),
                    QStringLiteral("app RSS at the same point (every library page whole)"), QStringLiteral("MB"), {}, std::nullopt, {}};
    Figure daemon{QStringLiteral("memory.daemonPss"), QStringLiteral("memory"),
                  QStringLiteral("speech daemon PSS (with its voice module)"), QStringLiteral("MB"), {}, std::nullopt, {}};
    Figure host{QStringLiteral("memory.hostPss"), QStringLiteral("memory"),
                QStringLiteral("speech host PSS (orvanel-speech, its engine)"), QStringLiteral("MB"), {}, std::nullopt, {}};
    Figure board{QStringLiteral("memory.boardWithHost"), QStringLiteral("memory"),
                 QStringLiteral("app + speech host PSS on a symbol board"), QStringLiteral("MB"), {}, 40.0, {}};
    Figure growth{QStringLiteral("memory.turnGrowth"), QStringLiteral("memory"),
                  QStringLiteral("PSS growth over ten page turns"), QStringLiteral("MB"), {}, 1.0, {}};
    Figure firstRound{QStringLiteral("memory.firstRoundGrowth"), QStringLiteral("memory"),
                      QStringLiteral("PSS growth, first round of a fresh board"), QStringLiteral("MB"), {}, std::nullopt, {}};
    // Handed over through the environment, which a QProcess child inherits when it starts, so this
    // must come before the loop.
    qputenv("BENCH_SPEECHD_PID", QByteArray::number(daemonPid));
    QString pages;
    for (int i = 0; i < runs; ++i) {
        const ChildOutput out = Child({QStringLiteral("--memory-child")}).finish(180000);
        if (!out.ok)
            continue;
        if (const auto v = out.value(QStringLiteral("visited_pss_kb")))
            visited.runs.push_back(mb(*v));
        if (const auto v = out.value(QStringLiteral("visited_uss_kb")))
            privateMemory.runs.push_back(mb(*v));
        if (const auto v = out.value(QStringLiteral("visited_qt_unshared_pss_kb")))
            qtAlone.runs.push_back(mb(*v));
        if (const auto v = out.value(QStringLiteral("visited_rss_kb")))
            resident.runs.push_back(mb(*v));
        if (const auto v = out.value(QStringLiteral("daemon_pss_kb")))
            daemon.runs.push_back(mb(*v));
        if (const auto v = out.value(QStringLiteral("host_pss_kb")))
            host.runs.push_back(mb(*v));
        const auto spoken = out.value(QStringLiteral("spoken_pss_kb"));
        const auto spokenHost = out.value(QStringLiteral("spoken_host_pss_kb"));
        // PSS splits a shared page among the processes that map it, so the sum of app and host
        // counts no page twice. Both values must come from the same run.
        if (spoken && spokenHost)
            board.runs.push_back(mb(*spoken + *spokenHost));
        const auto open = out.value(QStringLiteral("board_open_pss_kb"));
        const auto before = out.value(QStringLiteral("turns_before_pss_kb"));
        const auto after = out.value(QStringLiteral("turns_after_pss_kb"));
        // The difference is taken inside one process, before the figures are gathered over the
        // runs. It can be negative when the app gave memory back between the two readings.
        if (before && after)
            growth.runs.push_back(mb(*after - *before));
        // turns_before ends this first round and begins the page turns above, so the two growths
        // meet at one reading and don't overlap.
        if (open && before)
            firstRound.runs.push_back(mb(*before - *open));
        // Overwritten by each successful run, so the note carries the page count of the last one.
        pages = QString::number(out.value(QStringLiteral("pages")).value_or(0));
    }
    visited.note = QStringLiteral("real app with its speech engine up; home, categories, a symbol board, xylophone, "
                                  "settings, language, about");
    growth.note = QStringLiteral("default board (4 per page, %1 pages) after one round of its pages").arg(pages);
    firstRound.note = QStringLiteral("pictures decoded and cached the first time each page shows");
    qtAlone.note = QStringLiteral("PSS shares each library page among the processes that map it; here Qt's "
                                  "pages count whole, as on a desktop running no other Qt 6 program");
    report.add(visited);
    report.add(qtAlone);
    report.add(privateMemory);
    report.add(resident);
    report.add(daemon);
    report.add(host);
    board.note = QStringLiteral("the default board after its page turns and one word spoken");
    report.add(board);
    report.add(growth);
    report.add(firstRound);
}

// A single child supplies all the runs, one first_audio_ms line for each, so the engine's start
// isn't paid again between them. Lines printed before a failure are kept, since ok isn't tested.
void measureSpeech(Report &report)
{
    Figure first{QStringLiteral("speech.firstAudio"), QStringLiteral("speech"),
                 QStringLiteral("tap on a symbol to first audio, engine warm"), QStringLiteral("ms"), {}, 100.0, {}};
    const ChildOutput out = Child({QStringLiteral("--speech-child")}).finish(300000);
    for (const QStringList &l : out.all(QStringLiteral("first_audio_ms")))
        first.runs.push_back(l.value(1).toDouble());
    first.note = QStringLiteral("real app, real speech host and speech-dispatcher writing to a file; a direct click on "
                                "a symbol card");
    report.add(first);
}

// Each run on a speech service of its own, started just before the app: the first word after a
// start as a new user meets it, whatever the engine has to read first.
void measureColdSpeech(Report &report, int runs)
{
    Figure cold{QStringLiteral("speech.coldFirstAudio"), QStringLiteral("speech"),
                QStringLiteral("first word after a start, fresh speech service"), QStringLiteral("ms"), {}, 300.0, {}};
    // These two variables are saved because the loop runs further speech services, and the app
    // children find their service through the environment.
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    const QByteArray audio = qgetenv("BENCH_SPEECH_AUDIO");
    std::vector<double> ready;
    QStringList readyRuns;
    for (int i = 0; i < runs; ++i) {
        // Declared inside the loop, so each run has an object of its own that is gone before the
        // next one is made.
        SpeechDaemon fresh;
        QString why;
        if (!fresh.start(&why)) {
            std::fprintf(stderr, "bench: no fresh speech service: %s\n", qPrintable(why));
            // Stops the loop but not the measurement: the runs collected so far are kept and the
            // saved environment is still put back below.
            break;
        }
        const ChildOutput out = Child({QStringLiteral("--cold-speech-child")}).finish(120000);
        if (const auto ms = out.value(QStringLiteral("cold_audio_ms")))
            cold.runs.push_back(*ms);
        // Independent of the first-word time above: a run that gives one value and not the other
        // still counts for the one it has. The readiness times go into the note, not into a
        // figure.
        if (const auto ms = out.value(QStringLiteral("ready_ms"))) {
            ready.push_back(*ms);
            readyRuns.append(QString::number(*ms, 'f', 0));
        }
    }
    // The bench's own service again, for what follows.
    qputenv("SPEECHD_ADDRESS", address);
    qputenv("BENCH_SPEECH_AUDIO", audio);
    cold.note = QStringLiteral("real app started on a speech service started just before it: 1 s on the home menu, "
                               "1.5 s on the categories, a board, its first symbol clicked 1.5 s later; to the "
                               "first audio bytes; the engine was ready %1 ms after the categories opened "
                               "(median; runs: %2)")
                     .arg(ready.empty() ? 0.0 : median(ready), 0, 'f', 0)
                     .arg(readyRuns.join(QStringLiteral(", ")));
    report.add(cold);
}

// Each child gives several windows of CPU time, and each window becomes one run of its screen's
// figure.
void measureIdle(Report &report)
{
    const double seconds = envNumber("BENCH_IDLE_SECONDS", 60);
    const QList<QPair<QString, QString>> screens{{QStringLiteral("home"), QStringLiteral("home menu")},
                                                 {QStringLiteral("board"), QStringLiteral("16-card symbol board")}};
    // Both at once: they measure their own CPU time, and the wait is the same.
    std::vector<std::unique_ptr<Child>> children;
    // The constructor starts the process, so both are running when this loop ends. They are held
    // by pointer because a Child contains a QProcess, which can't be copied or moved.
    for (const auto &screen : screens)
        children.push_back(std::make_unique<Child>(QStringList{QStringLiteral("--idle-child"), screen.first}));
    for (size_t i = 0; i < children.size(); ++i) {
        // children and screens share their index, so the output is matched to its screen by
        // position. The limit is the measured time plus two minutes: 60 s gives 180000 ms.
        const ChildOutput out = children[i]->finish(static_cast<int>(seconds * 1000) + 120000);
        Figure f{QStringLiteral("idle.") + screens[i].first, QStringLiteral("idle"),
                 QStringLiteral("CPU while scanning the ") + screens[i].second, QStringLiteral("CPU-s/min"), {}, 0.2, {}};
        QStringList threads;
        for (const QStringList &w : out.all(QStringLiteral("window"))) {
            // Scales a window's CPU seconds to a minute: 0.02 CPU-s in a 10 s window is 0.02 * 60
            // / 10 = 0.12 CPU-s/min. Windows without a positive length are skipped, which also
            // rules out a division by zero.
            if (w.size() >= 3 && w[2].toDouble() > 0)
                f.runs.push_back(w[1].toDouble() * 60 / w[2].toDouble());
        }
        for (const QStringList &t : out.all(QStringLiteral("thread")))
            threads.append(t.value(1) + QLatin1Char(' ') + t.value(2) + QLatin1Char('s'));
        f.note = QStringLiteral("%1 s in %2 windows; %3 ticks, %4 widget paints; CPU by thread: %5")
                     .arg(seconds)
                     .arg(f.runs.size())
                     .arg(out.value(QStringLiteral("ticks")).value_or(0))
                     .arg(out.value(QStringLiteral("paints")).value_or(0))
                     .arg(threads.isEmpty() ? QStringLiteral("none measurable") : threads.join(QStringLiteral(", ")));
        report.add(f);
    }
}

// Catalogue, boards and speech, measured in a process of their own so that the bench itself
// never runs widget code: the app processes it starts share no more with it than Qt Core, and
// their PSS is not halved by a bench that has the same pages mapped.
int runInProcessChild(int argc, char **argv)
{
    // The groups arrive as one comma-joined argument, put together by measureInProcess(). Without
    // it the list is empty and nothing is measured.
    const QStringList groups = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(',')) : QStringList();
    const int runs = static_cast<int>(envNumber("BENCH_RUNS", 11));
    // The boards are widgets, so this needs a full QApplication. A process can hold just one
    // application object, which is why main() comes here before it makes its own.
    QApplication application(argc, argv);
    Report report;
    // The groups run in this fixed order, whatever order they were named in, and add to one
    // report.
    try {
        if (groups.contains(QLatin1String("catalogue")))
            measureCatalogue(report, runs);
        if (groups.contains(QLatin1String("boards")))
            measureBoardsAndSpeech(report, runs);
        if (groups.contains(QLatin1String("vocabulary")))
            measureVocabularyBoards(report, runs);
        if (groups.contains(QLatin1String("edit")))
            measureVocabularySave(report, runs);
        if (groups.contains(QLatin1String("cues")))
            measureCues(report, runs);
        if (groups.contains(QLatin1String("rate"))) {
            QStringList table;
            measureRate(report, table);
            // The rate table is free text and not a Figure, so it travels under a prefix of its
            // own for the parent to tell the two apart.
            for (const QString &line : table)
                std::printf("rate %s\n", qPrintable(line));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        // Leaves before the figures are printed, so an exception in one group also withholds those
        // of the groups that had finished.
        return 1;
    }
    // One line per figure in the form figureFromLine() reads back in the parent.
    for (const Figure &f : report.figures())
        std::printf("figure %s\n", toLine(f).constData());
    std::fflush(stdout);
    return 0;
}

// The communication rate's whole table, printed after the figures.
QStringList rateTable;

// Runs all the chosen groups in one child and adds its figures to the bench's own report, in the
// order they were printed.
void measureInProcess(Report &report, const QStringList &groups)
{
    // The rate drives thousands of words through the boards: minutes on a busy machine.
    const int timeoutMs = groups.contains(QLatin1String("rate")) ? 3600000 : 600000;
    const ChildOutput out =
        Child({QStringLiteral("--inprocess-child"), groups.join(QLatin1Char(','))}).finish(timeoutMs);
    // Works on the whole lines, as names and notes hold spaces that the split form would break up.
    // The offsets 7 and 5 are the lengths of the two prefixes with their space.
    for (const QByteArray &line : out.rawLines) {
        if (line.startsWith("figure ")) {
            // A line that doesn't parse as a figure is passed over, and the others are still
            // added.
            if (const auto f = figureFromLine(line.mid(7)))
                report.add(*f);
        } else if (line.startsWith("rate ")) {
            rateTable.append(QString::fromUtf8(line.mid(5)));
        }
    }
}

// The offscreen platform says this at every window it shows; nothing else is dropped.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    // qFormatLogMessage() keeps the usual message pattern for what is let through. A fatal message
    // still ends the program, as Qt aborts after the handler returns.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// Both the bench and its children: a first argument naming a child mode hands the process over to
// that mode, and anything else is read as the bench's own options. The bench then starts its
// speech service, runs the wanted groups one after another and prints what they added to the
// report.
int main(int argc, char *argv[])
{
    // A platform chosen by the user is respected. The variable has to be set before any
    // application object exists, and the children inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreenNotices);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The modes are tested ahead of the setup below, so a child doesn't start a runtime folder or
    // speech service of its own but uses those in its inherited environment.
    if (mode == QLatin1String("--startup-child"))
        return runStartupChild(argc, argv);
    if (mode == QLatin1String("--launch-child"))
        return runLaunchChild(argc, argv);
    if (mode == QLatin1String("--idle-child"))
        return runIdleChild(argc, argv);
    if (mode == QLatin1String("--memory-child"))
        return runMemoryChild(argc, argv);
    if (mode == QLatin1String("--inprocess-child"))
        return runInProcessChild(argc, argv);
    if (mode == QLatin1String("--speech-child"))
        return runSpeechChild(argc, argv);
    if (mode == QLatin1String("--cold-speech-child"))
        return runColdSpeechChild(argc, argv);

    QString jsonPath;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option at the very end without its value fails this test and falls through to the
        // usage text and exit code 2.
        if (arg == QLatin1String("--json") && i + 1 < argc)
            jsonPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        else {
            std::fprintf(stderr,
                         "usage: orvanel_bench [--json FILE] [--only startup,catalogue,boards,vocabulary,rate,cues,speech,memory,idle]\n"
                         "environment: BENCH_RUNS (default 11), BENCH_MEMORY_RUNS (3), BENCH_IDLE_SECONDS (60),\n"
                         "BENCH_IDLE_WINDOWS (6), BENCH_LAUNCH_SECONDS (10)\n");
            return 2;
        }
    }
    // Without --only every group is wanted. With "--only speech,idle" just those two names match.
    const auto wanted = [&only](const char *group) { return only.isEmpty() || only.contains(QLatin1String(group)); };
    const int runs = static_cast<int>(envNumber("BENCH_RUNS", 11));

    // A private runtime folder when the session has none (as on a bare server), for Qt and for
    // the speech engine of every app the bench starts.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        // The runtime folder must belong to its user alone, with mode 0700; Qt checks this and
        // complains about wider permissions.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    // A core application is enough here, as the bench shows no windows itself, and Child needs one
    // for applicationFilePath().
    QCoreApplication application(argc, argv);
    QElapsedTimer elapsed;
    elapsed.start();
    SpeechDaemon daemon;
    QString why;
    // Not fatal: the measurements go on, with whatever speech service the children then find.
    if (!daemon.start(&why))
        std::fprintf(stderr, "bench: the real speech engine runs without a private daemon: %s\n", qPrintable(why));

    Report report;
    try {
        if (wanted("startup")) {
            status("start-up");
            measureStartup(report, runs);
        }
        QStringList inProcess;
        // Gathered first and run together, so these groups share one child process and one time
        // limit.
        for (const char *group : {"catalogue", "boards", "vocabulary", "edit", "rate", "cues"}) {
            if (wanted(group))
                inProcess.append(QLatin1String(group));
        }
        if (!inProcess.isEmpty()) {
            status(qPrintable(inProcess.join(QStringLiteral(", ")) + QStringLiteral(" and speech")));
            measureInProcess(report, inProcess);
        }
        // The group has two parts: its boards were measured in the child above, and the import
        // follows here with at most five runs.
        if (wanted("vocabulary")) {
            status("vocabulary import");
            measureImport(report, std::min(runs, 5));
        }
        if (wanted("speech")) {
            status("speech, tap to first audio");
            measureSpeech(report);
            status("speech, first word on a fresh speech service");
            measureColdSpeech(report, std::min(runs, 5));
        }
        if (wanted("memory")) {
            status("memory");
            // The daemon's pid is passed on so that its memory can be reported beside the app's.
            measureMemory(report, static_cast<int>(envNumber("BENCH_MEMORY_RUNS", 3)), daemon.pid());
        }
        if (wanted("idle")) {
            status(qPrintable(QStringLiteral("idle CPU (%1 s)").arg(envNumber("BENCH_IDLE_SECONDS", 60))));
            measureIdle(report);
        }
    } catch (const std::exception &e) {
        // The figures gathered before the exception are still printed, but no JSON is written and
        // the exit code is 1.
        std::fprintf(stderr, "bench: stopped: %s\n", e.what());
        std::printf("%s", qPrintable(report.table()));
        return 1;
    }

    std::printf("%s", qPrintable(report.table()));
    if (!rateTable.isEmpty())
        std::printf("\nCommunication rate, seconds per word at a 2 s scan:\n\n%s\n", qPrintable(rateTable.join(u'\n')));
    if (!jsonPath.isEmpty()) {
        // The elapsed time goes into the JSON in seconds and covers everything since just before
        // the speech service was started.
        if (!report.writeJson(jsonPath, static_cast<double>(elapsed.elapsed()) / 1000))
            std::fprintf(stderr, "bench: cannot write %s\n", qPrintable(jsonPath));
        else
            std::printf("Written to %s\n", qPrintable(jsonPath));
    }
    return 0;
}
