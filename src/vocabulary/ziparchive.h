#pragma once

#include "boardfiles.h"
#include "importlimits.h"

#include <QHash>
#include <QSet>

#include <memory>

struct zip;

namespace orvanel {

struct ImportReport;

// An .obz (or any zip) opened with libzip, its files read into memory by name and never extracted.
// Entries with unsafe names are left out with a line in the report; every byte inflated is
// counted, so neither one entry nor all of them together can take more than the limits allow (an
// entry read again, as a board is for its embedded pictures, counts once: at most twice the work).
class ZipArchive final : public BoardFiles
{
public:
    // Nothing, with `error` set, when the file is no readable zip or has too many entries.
    [[nodiscard]] static std::unique_ptr<ZipArchive> open(const QString &file, const ImportLimits &limits,
                                                          ImportReport &report, QString &error);
    ~ZipArchive() override;
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    [[nodiscard]] QStringList names() const override { return _names; }
    [[nodiscard]] std::optional<QByteArray> read(const QString &name, qint64 limit, QString &error) override;

    // Set once the archive has inflated more than all reads together may: the import must end.
    [[nodiscard]] const QString &exhausted() const { return _exhausted; }

private:
    ZipArchive(zip *archive, const ImportLimits &limits) : _zip(archive), _limits(limits) {}

    zip *_zip;
    const ImportLimits &_limits;
    QStringList _names;
    QHash<QString, quint64> _index;
    QSet<quint64> _counted; // entries read whole: reading one again costs no more of the total
    qint64 _inflated = 0;
    QString _exhausted;
};

} // namespace orvanel
