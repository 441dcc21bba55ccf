// Feeds arbitrary bytes as a file of Frequent's counts: reading never fails and gives a ranking
// within the limits, most chosen first, and the file written after one more choice reads back the
// same counts, without a line.
#include "console.h"
#include "frequentwords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class CountingConsole final : public orvanel::Console
{
public:
    void writeLine(const QString &) override { ++lines; }
    int lines = 0;
};

std::unique_ptr<QTemporaryDir> workspace;
quint64 run = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workspace = std::make_unique<QTemporaryDir>();
    return workspace->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using orvanel::FrequentWords;
    const QString folder = workspace->filePath(QStringLiteral("run%1").arg(++run));
    const QString english = QStringLiteral("english");
    CountingConsole console;
    FrequentWords first(folder, {}, console);
    {
        QDir().mkpath(folder);
        QFile file(first.fileFor(english, {}));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const QList<FrequentWords::Count> ranked = first.rankedAtStart(english);
    if (ranked.size() > FrequentWords::maxSymbols)
        std::abort();
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        if (ranked[i].count < 1 || ranked[i].count > FrequentWords::maxCount ||
            (i > 0 && ranked[i - 1].count < ranked[i].count))
            std::abort();
    }
    first.record(english, orvanel::SymbolEntry{{"id", "fuzz"}, {"text", QJsonArray{"word"}}});
    const QList<FrequentWords::Count> after = first.current(english);
    CountingConsole again;
    FrequentWords second(folder, {}, again);
    if (second.rankedAtStart(english) != after || again.lines != 0)
        std::abort();
    QDir(folder).removeRecursively();
    return 0;
}
