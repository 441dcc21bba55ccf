#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace orvanel::bench {

// One measured figure: the median of its runs, and the goal it is held against (smaller is
// better). A figure without a goal is shown for information.
struct Figure
{
    QString key;   // stable name for the JSON file
    QString group; // start-up, catalogue, boards, speech, idle, memory
    QString label;
    QString unit;
    std::vector<double> runs;
    std::optional<double> goal;
    QString note;

    [[nodiscard]] double median() const;
    [[nodiscard]] bool measured() const { return !runs.empty(); }
    [[nodiscard]] bool met() const { return measured() && (!goal || median() <= *goal); }
};

[[nodiscard]] double median(std::vector<double> values);

// A figure as one line of text, for a measuring process to hand to the bench that started it.
[[nodiscard]] QByteArray toLine(const Figure &figure);
[[nodiscard]] std::optional<Figure> figureFromLine(const QByteArray &line);

// The figures of one bench run: printed as one table and written as JSON.
class Report
{
public:
    void add(Figure figure);
    [[nodiscard]] const std::vector<Figure> &figures() const { return _figures; }
    [[nodiscard]] QString table() const;
    [[nodiscard]] bool writeJson(const QString &path, double elapsedSeconds) const;

private:
    std::vector<Figure> _figures;
};

} // namespace orvanel::bench
