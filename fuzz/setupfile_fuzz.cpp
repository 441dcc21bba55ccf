// Feeds arbitrary bytes as the caregiver's set-up file: reading never fails and gives values
// within their ranges, and what is saved from them reads back the same.
#include "console.h"
#include "setupfile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class QuietConsole final : public orvanel::Console
{
public:
    void writeLine(const QString &) override {}
};

std::unique_ptr<QTemporaryDir> workspace;
quint64 run = 0;

bool inRange(const orvanel::Setup &s)
{
    using T = orvanel::AccessTiming;
    const T &t = s.timing;
    return t.scanPeriod >= T::scanPeriodMin && t.scanPeriod <= T::scanPeriodMax &&
           t.firstPositionDelay >= T::ms{0} && t.firstPositionDelay <= T::firstPositionDelayMax &&
           t.acceptanceTime >= T::ms{0} && t.acceptanceTime <= T::acceptanceTimeMax &&
           t.ignoreAfterActivation >= T::ms{0} && t.ignoreAfterActivation <= T::ignoreAfterActivationMax &&
           (s.iconsPerPage == 4 || s.iconsPerPage == 9 || s.iconsPerPage == 16) &&
           (s.language == QLatin1String("english") || s.language == QLatin1String("tamil"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workspace = std::make_unique<QTemporaryDir>();
    return workspace->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A new name each run: QSettings keeps files it has read, and would not see a rewrite within
    // the file system's time resolution.
    const QString path = workspace->filePath(QStringLiteral("in%1.ini").arg(++run));
    const QString saved = workspace->filePath(QStringLiteral("out%1.ini").arg(run));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    QuietConsole console;
    const orvanel::Setup read = orvanel::SetupFile(path, console).load();
    if (!inRange(read))
        std::abort();
    const orvanel::SetupFile out(saved, console);
    if (!out.save(read).isEmpty())
        std::abort();
    if (!(out.load() == read))
        std::abort();
    QFile::remove(path);
    QFile::remove(saved);
    return 0;
}
