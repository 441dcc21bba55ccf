/*
 * Measures the vocabulary tool from outside, as a child process. measureImport() runs an import in
 * a fresh folder for each round, and in the first rounds also a plain listing as a baseline.
 * runTool() does the spawning for both and gives back the wall time and peak memory of that one
 * child. A failed run is reported on standard error and left out, so a figure may hold fewer runs
 * than were asked for. The first successful import is also read back, to say in the note what it
 * made.
 */
#include "vocabularyimport.h"

#include "probes.h"
#include "report.h"
#include "vocabularyrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this.
extern char **environ;

namespace orvanel::bench {

namespace {

// The defaults stand for a run that could not be started or waited for. The two measurements count
// only when ok is true, since a tool that failed has them filled in too.
struct ToolRun
{
    bool ok = false;
    double wallMs = 0;
    double peakMb = 0;
};

// The tool with `arguments`, its data and set-up in `home`; waited for with wait4, whose usage
// is this one child's alone (RUSAGE_CHILDREN would hold the largest of every child so far).
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &home)
{
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &a : arguments)
        argumentBytes.push_back(a.toLocal8Bit());
    // Filled in a second pass, once argumentBytes is complete: these pointers lead into its
    // arrays, which must stay alive and unchanged until the spawn. envp below works the same way.
    std::vector<char *> argv;
    for (QByteArray &a : argumentBytes)
        argv.push_back(a.data());
    // The list has no count; the null pointer ends it.
    argv.push_back(nullptr);

    const QByteArray data = QFile::encodeName(home + QStringLiteral("/data"));
    const QByteArray config = QFile::encodeName(home + QStringLiteral("/config"));
    std::vector<QByteArray> environment{"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + config,
                                        "QT_QPA_PLATFORM=offscreen"};
    // The inherited values of the three names set above are dropped, so each appears once and the
    // tool cannot pick up the user's own folders.
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("XDG_DATA_HOME=") && !entry.startsWith("XDG_CONFIG_HOME=") &&
            !entry.startsWith("QT_QPA_PLATFORM="))
            environment.push_back(entry);
    }
    std::vector<char *> envp;
    for (QByteArray &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray errors = QFile::encodeName(home + QStringLiteral("/errors.txt"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A file rather than a pipe: nobody has to read it while the tool runs, and the tool cannot
    // stall on a full pipe.
    posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ToolRun run;
    // Taken before the spawn, so the time includes creating the process and loading the program.
    const qint64 start = monotonicNs();
    pid_t pid = 0;
    // The result is the error number itself, 0 for success. argv[0] is used as a path; PATH is not
    // searched.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench: cannot start %s\n", argv[0]);
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = msSince(start);
    // 51200 kB is 51200 x 1024 / 1e6 = 52.4 MB, in decimal megabytes.
    run.peakMb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6; // kB on Linux
    // A tool ended by a signal has no exit code, so WIFEXITED has to be asked first.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        QFile why(QString::fromLocal8Bit(errors));
        why.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "bench: %s failed: %s\n", qPrintable(arguments.join(u' ')), why.readAll().constData());
    }
    return run;
}

} // namespace

void measureImport(Report &report, int runs)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/orvanel-vocabulary");
    const QString sample = QStringLiteral(ORVANEL_BENCH_LARGEST_SAMPLE);
    // Checked before any run, so a missing tool or sample stops the measurement instead of giving
    // a row of failed runs.
    if (!QFileInfo(tool).isExecutable() || !QFileInfo(sample).isFile())
        throw std::runtime_error(QStringLiteral("no %1 or no %2").arg(tool, sample).toStdString());
    const QString file = QFileInfo(sample).fileName();
    // Neither figure has a goal, so the report lists both as "info".
    Figure time{QStringLiteral("vocabulary.import.time"), QStringLiteral("vocabulary"),
                QStringLiteral("import %1, the tool's run, start to end").arg(file), QStringLiteral("ms"), {},
                std::nullopt, {}};
    Figure peak{QStringLiteral("vocabulary.import.peakRss"), QStringLiteral("vocabulary"),
                QStringLiteral("import %1, the tool's peak RSS").arg(file), QStringLiteral("MB"), {}, std::nullopt, {}};
    // The same tool listing an empty store: what starting it costs before any import.
    std::vector<double> bareTime;
    std::vector<double> barePeak;
    QString made;
    for (int i = 0; i < runs; ++i) {
        // A new data folder each time, so every run imports into an empty store.
        QTemporaryDir home;
        const ToolRun run = runTool(tool, {QStringLiteral("import"), sample}, home.path());
        if (run.ok) {
            time.runs.push_back(run.wallMs);
            peak.runs.push_back(run.peakMb);
        }
        // Done once, as every round imports the same sample. If the record cannot be read, made
        // stays empty and the next successful round tries again.
        if (run.ok && made.isEmpty()) {
            // This must agree with the XDG_DATA_HOME that runTool() sets, which is the data folder
            // inside home.
            const QString root = home.filePath(QStringLiteral("data/orvanel/vocabularies"));
            // The store began empty, so the folder found here is the import's. value(0) gives an
            // empty name if there is none, where indexing would fail.
            const QString name = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
            QFile recordFile(root + u'/' + name + u'/' + vocabulary::recordFile);
            if (recordFile.open(QIODevice::ReadOnly))
                if (const auto record = VocabularyRecord::fromJson(recordFile.readAll()))
                    made = QStringLiteral("%1 categories, %2 symbols").arg(record->categories).arg(record->symbols);
        }
        // The baseline is only for the note, so it stops at three rounds: 10 runs give 3 listings,
        // 2 runs give 2.
        if (i < 3) {
            QTemporaryDir empty;
            const ToolRun bare = runTool(tool, {QStringLiteral("list")}, empty.path());
            if (bare.ok) {
                bareTime.push_back(bare.wallMs);
                barePeak.push_back(bare.peakMb);
            }
        }
    }
    time.note = QStringLiteral("%1 bytes made %2, in an empty temporary data folder; the tool listing an empty "
                               "store takes %3 ms")
                    .arg(QFileInfo(sample).size())
                    .arg(made)
                    .arg(median(bareTime), 0, 'f', 0);
    peak.note = QStringLiteral("ru_maxrss from wait4; the tool listing an empty store peaks at %1 MB")
                    .arg(median(barePeak), 0, 'f', 1);
    // Added even when no import succeeded; the report then shows the figure as not measured.
    report.add(time);
    report.add(peak);
}

} // namespace orvanel::bench
