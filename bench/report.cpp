/*
 * Carries measured figures between processes and presents them, as single lines of JSON, as an
 * aligned text table and as an indented JSON file. A measuring process writes a figure with
 * toLine, and figureFromLine rebuilds it on the other side. Report keeps figures in the order they
 * were added, and both of its outputs walk that list. The raw runs are what is stored and sent;
 * the median is worked out from them each time it is asked for. Having no runs is tested before
 * having no goal, so an unmeasured figure never passes for a good one.
 */
#include "report.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace orvanel::bench {

namespace {

QString number(double value)
{
    // The sign plays no part in the choice, so -250 is cut like 250.
    const double magnitude = std::fabs(value);
    if (magnitude >= 100)
        return QString::number(value, 'f', 0);
    if (magnitude >= 10)
        return QString::number(value, 'f', 1);
    if (magnitude >= 1)
        return QString::number(value, 'f', 2);
    return QString::number(value, 'f', 3);
}

QString withUnit(double value, const QString &unit) { return number(value) + QLatin1Char(' ') + unit; }

QString cpuModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The first match is enough, as the file repeats the line for each logical processor. Where
    // the kernel gives no such line, the result is an empty string.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return {};
}

} // namespace

// Takes its own copy because sorting reorders it; the caller's runs stay in the order they were
// measured.
double median(std::vector<double> values)
{
    // With no values, n / 2 - 1 below would wrap round to a huge index. The 0 is no measurement,
    // so table() and writeJson() ask measured() first.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count has a middle value: 4, 1, 3 sorts to 1, 3, 4 and gives 3. An even one takes the
    // mean of the middle two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The namespace is spelled out because a plain median here would find this member, which takes no
// arguments.
double Figure::median() const { return bench::median(runs); }

QByteArray toLine(const Figure &f)
{
    QJsonArray runs;
    for (double r : f.runs)
        runs.append(r);
    const QJsonObject o{{"key", f.key},   {"group", f.group}, {"label", f.label},
                        {"unit", f.unit}, {"runs", runs},     {"goal", f.goal ? QJsonValue(*f.goal) : QJsonValue()},
                        {"note", f.note}};
    // Compact form has no line breaks, and those inside strings are escaped, so one figure is one
    // line. The line end is left to the caller.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Figure> figureFromLine(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Text that is not a JSON object is turned away here. Any object is accepted: a missing string
    // reads as empty and missing runs as none.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // Filled by position, so this order must follow the fields of Figure.
    Figure f{o.value("key").toString(), o.value("group").toString(), o.value("label").toString(),
             o.value("unit").toString(), {}, std::nullopt, o.value("note").toString()};
    for (const QJsonValue &r : o.value("runs").toArray())
        f.runs.push_back(r.toDouble());
    // toLine writes null for a figure without a goal; testing for a number keeps that from turning
    // into a goal of 0.
    if (o.value("goal").isDouble())
        f.goal = o.value("goal").toDouble();
    return f;
}

void Report::add(Figure figure) { _figures.push_back(std::move(figure)); }

QString Report::table() const
{
    struct Row
    {
        QString figure, median, range, goal, result;
    };
    std::vector<Row> rows;
    rows.push_back({QStringLiteral("Figure"), QStringLiteral("Median"), QStringLiteral("Min - max (runs)"),
                    QStringLiteral("Goal"), QStringLiteral("Result")});
    for (const Figure &f : _figures) {
        Row row;
        row.figure = f.group + QStringLiteral(": ") + f.label;
        if (!f.measured()) {
            row.median = QStringLiteral("n/a");
            row.result = QStringLiteral("NOT MEASURED");
        } else {
            row.median = withUnit(f.median(), f.unit);
            // The iterators are dereferenced at once, which needs at least one run; the measured()
            // branch sees to that.
            const auto [lo, hi] = std::minmax_element(f.runs.begin(), f.runs.end());
            row.range = number(*lo) + QStringLiteral(" - ") + number(*hi) +
                        QStringLiteral(" (%1)").arg(f.runs.size());
            // A median equal to the goal is still "ok", as met() compares with <=.
            row.result = !f.goal ? QStringLiteral("info") : f.met() ? QStringLiteral("ok") : QStringLiteral("MISS");
        }
        row.goal = f.goal ? QStringLiteral("<= ") + withUnit(*f.goal, f.unit) : QString();
        rows.push_back(row);
    }
    // Widths come from every row, the headings included, so they must be complete before the first
    // line is written.
    qsizetype w[5] = {0, 0, 0, 0, 0};
    for (const Row &r : rows) {
        w[0] = std::max(w[0], r.figure.size());
        w[1] = std::max(w[1], r.median.size());
        w[2] = std::max(w[2], r.range.size());
        w[3] = std::max(w[3], r.goal.size());
        w[4] = std::max(w[4], r.result.size());
    }
    QString out;
    const auto line = [&](const Row &r) {
        // A negative width pads on the right and so aligns left; the median and range columns are
        // aligned right.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(r.figure, -static_cast<int>(w[0]))
                   .arg(r.median, static_cast<int>(w[1]))
                   .arg(r.range, static_cast<int>(w[2]))
                   .arg(r.goal, -static_cast<int>(w[3]))
                   .arg(r.result, -static_cast<int>(w[4]));
    };
    line(rows.front());
    // Each cell has a space on both sides, so a column 6 wide needs 8 characters: 8 dashes, or 7
    // and the colon that marks right alignment.
    out += QStringLiteral("|%1|%2:|%3:|%4|%5|\n")
               .arg(QString(w[0] + 2, QLatin1Char('-')), QString(w[1] + 1, QLatin1Char('-')),
                    QString(w[2] + 1, QLatin1Char('-')), QString(w[3] + 2, QLatin1Char('-')),
                    QString(w[4] + 2, QLatin1Char('-')));
    for (size_t i = 1; i < rows.size(); ++i)
        line(rows[i]);
    for (const Figure &f : _figures) {
        if (!f.note.isEmpty())
            out += QStringLiteral("- %1: %2\n").arg(f.label, f.note);
    }
    return out;
}

bool Report::writeJson(const QString &path, double elapsedSeconds) const
{
    QJsonArray figures;
    for (const Figure &f : _figures) {
        QJsonObject o{{"key", f.key}, {"group", f.group}, {"label", f.label}, {"unit", f.unit}};
        QJsonArray runs;
        for (double r : f.runs)
            runs.append(r);
        o.insert("runs", runs);
        // Null rather than the 0 that median() gives for no runs.
        o.insert("median", f.measured() ? QJsonValue(f.median()) : QJsonValue());
        o.insert("goal", f.goal ? QJsonValue(*f.goal) : QJsonValue());
        o.insert("result", !f.measured() ? "not measured" : !f.goal ? "info" : f.met() ? "ok" : "miss");
        if (!f.note.isEmpty())
            o.insert("note", f.note);
        figures.append(o);
    }
    const QJsonObject machine{{"cpu", cpuModel()},
                              {"cores", QThread::idealThreadCount()},
                              {"kernel", QSysInfo::kernelVersion()},
                              {"os", QSysInfo::prettyProductName()},
                              {"qt", QString::fromLatin1(qVersion())},
                              {"platform", qEnvironmentVariable("QT_QPA_PLATFORM")}};
    const QJsonObject root{{"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                           {"machine", machine},
                           {"elapsedSeconds", std::round(elapsedSeconds)},
                           {"figures", figures}};
    // Opening a file does not create its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return true;
}

} // namespace orvanel::bench
