/*
 * Reads clocks, CPU time and memory from the kernel, and waits with the event loop running. The
 * memory and per-thread probes parse text under /proc through two small readers, one for "Name:
 * value" lines and one for the stat format. A memory value that can't be read comes back empty
 * instead of as zero, so callers can drop the run. Nothing is cached: every call takes a new
 * reading.
 */
#include "probes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace orvanel::bench {

namespace {

// Pid 0 stands for the calling process.
QString procPath(qint64 pid, const char *file)
{
    return pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(file))
                    : QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file));
}

std::optional<qint64> fieldKb(const QString &path, const char *field)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The colon makes the match exact: "Pss" finds "Pss:" and not "Pss_Anon:". From "Pss:   1234
    // kB" the first word after the prefix gives 1234.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
            bool ok = false;
            const qint64 value = parts.value(0).toLongLong(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

// Fields of /proc/<pid>/stat after the command name (which may hold spaces and parentheses).
QList<QByteArray> statFields(const QString &path, QByteArray *name = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    const qsizetype open = text.indexOf('(');
    // The last parenthesis, since the name may contain some: "42 (a) b) S 1" gives the name "a) b"
    // and the fields S and 1.
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = text.mid(open + 1, close - open - 1);
    return text.mid(close + 2).simplified().split(' ');
}

} // namespace

// CLOCK_MONOTONIC is common to all processes of the machine and isn't moved by changes to the
// date, so a parent and its child can compare readings.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double msSince(qint64 startNs) { return static_cast<double>(monotonicNs() - startNs) / 1e6; }

// User plus system time of all threads of this process, those that have ended included; child
// processes aren't counted.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QHash<QString, double> threadCpuSeconds()
{
    QHash<QString, double> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QByteArray name;
        const QList<QByteArray> fields = statFields(tasks.filePath(tid + QStringLiteral("/stat")), &name);
        // After the name: state is field 3 of stat, utime 14 and stime 15 (1-based).
        if (fields.size() < 13)
            continue;
        // The list starts at field 3, so field n is at index n - 3: 14 and 15 are at 11 and 12.
        // Threads of the same name are added together. With 100 ticks a second, 150 + 50 ticks
        // make 2 s.
        out[QString::fromUtf8(name)] += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return out;
}

std::optional<qint64> smapsRollupKb(qint64 pid, const char *field)
{
    return fieldKb(procPath(pid, "smaps_rollup"), field);
}

std::optional<qint64> statusKb(qint64 pid, const char *field) { return fieldKb(procPath(pid, "status"), field); }

// Total PSS with Qt's mappings raised to their full RSS. A Qt mapping with Rss 800 and Pss 200
// adds 200 to pss and 600 to qtShared, so it counts as 800.
std::optional<qint64> pssWithQtUnsharedKb()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 pss = 0;
    qint64 qtShared = 0; // Rss - Pss of Qt's mappings
    // Set by a mapping's first line and valid for the field lines under it, until the next mapping
    // starts.
    bool qt = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        if (!fields[0].endsWith(':')) { // a mapping's first line: range, modes, ..., path
            const QByteArray path = fields.size() >= 6 ? fields[5] : QByteArray();
            qt = path.contains("/libQt6") || path.contains("/qt6/plugins/");
        } else if (fields[0] == "Pss:" && fields.size() > 1) {
            pss += fields[1].toLongLong();
            if (qt)
                qtShared -= fields[1].toLongLong();
        } else if (fields[0] == "Rss:" && fields.size() > 1 && qt) {
            qtShared += fields[1].toLongLong();
        }
    }
    return pss + qtShared;
}

// PSS of a process and all its descendants. Empty when the process itself can't be read; a
// descendant that has gone or can't be read adds 0.
std::optional<qint64> familyPssKb(qint64 pid)
{
    const auto own = smapsRollupKb(pid, "Pss");
    if (!own)
        return std::nullopt;
    // Parent of every process, then everything below `pid`.
    QHash<qint64, QList<qint64>> children;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 p = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(proc.filePath(entry + QStringLiteral("/stat")));
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(p);
    }
    qint64 total = 0;
    QList<qint64> queue{pid};
    while (!queue.isEmpty()) {
        const qint64 p = queue.takeFirst();
        total += smapsRollupKb(p, "Pss").value_or(0);
        queue.append(children.value(p));
    }
    return total;
}

// Events and timers are handled during the wait, unlike in a sleep. A precise timer is used
// because Qt's default one may be off by 5%.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before waiting, so one that already holds returns at once, even with a
// timeout of 0. It is tested again about every 10 ms, and the wait can overrun the timeout by
// about one such step.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        runFor(10);
    }
    return true;
}

// Unset, unreadable, zero and negative values all give the fallback, so BENCH_RUNS=0 means 11
// runs.
double envNumber(const char *name, double fallback)
{
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace orvanel::bench
