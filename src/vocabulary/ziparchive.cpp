/*
 * Serves the entries of a zip as byte arrays in memory, looked up by name. Opening walks the
 * directory once and keeps the index of each accepted entry under its checked name; reading goes
 * from that name to the index and inflates the entry in chunks. Reads share one running total of
 * inflated bytes, and once it passes the limit the error text is kept and every later read is
 * refused with it. Names left out go to the report, while failures come back through the error
 * string.
 */
#include "ziparchive.h"

#include "importreport.h"
#include "zipentryname.h"

#include <QFile>

#include <algorithm>

#include <zip.h>

namespace orvanel {

namespace {
QString mib(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(bytes / ImportLimits::MiB);
}
// A raw entry name as it may appear in one line: control bytes and non-ASCII shown as "?".
QString printable(QByteArrayView raw)
{
    QString out;
    // first() must not be asked for more bytes than there are, hence the smaller of the two
    // lengths. A byte from 0x80 up fails one of the tests whether char is signed (negative) or
    // unsigned (too large), so it becomes "?" on any platform.
    for (const char c : raw.first(std::min<qsizetype>(120, raw.size())))
        out.append(c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?'));
    return out;
}
} // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const QString &file, const ImportLimits &limits, ImportReport &report,
                                             QString &error)
{
    int code = 0;
    zip *archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = QStringLiteral("it is not a readable zip file (%1)").arg(QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return nullptr;
    }
    // The archive is owned from here on, so the early return below closes it too. Only a reference
    // to the limits is kept: the caller's object must outlive the archive.
    std::unique_ptr<ZipArchive> out(new ZipArchive(archive, limits));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Folders and junk count here as well, since this runs before any name is looked at. Exactly
    // maxEntries is still accepted.
    if (count < 0 || count > limits.maxEntries) {
        error = QStringLiteral("it holds %1 files, more than the %2 a board set may have").arg(count).arg(limits.maxEntries);
        return nullptr;
    }
    int unsafe = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        const QByteArrayView rawName(raw);
        if (rawName.endsWith('/'))
            continue; // a folder
        // Names are read as UTF-8 (what every board tool writes), else as the zip's own guess.
        auto name = zipentry::safeName(rawName);
        // Old tools wrote other code pages; control bytes are refused, not guessed into symbols.
        const bool control = std::any_of(rawName.begin(), rawName.end(), [](char c) { return uchar(c) < 0x20; });
        if (!name && !control) {
            if (const char *guessed = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
                name = zipentry::safeName(QByteArrayView(guessed));
        }
        if (!name) {
            // Five names are quoted at most, so a hostile or broken zip cannot flood the report:
            // with seven, five lines are followed by "2 more".
            if (++unsafe <= 5)
                report.note(QStringLiteral("Left out a file with an unsafe name: %1")
                                .arg(printable(rawName)));
            continue;
        }
        // When two entries end up with the same checked name, the first one in the archive wins.
        if (zipentry::isJunk(*name) || out->_index.contains(*name))
            continue;
        out->_index.insert(*name, zip_uint64_t(i));
        out->_names.append(*name);
    }
    if (unsafe > 5)
        report.note(QStringLiteral("Left out %1 more files with unsafe names").arg(unsafe - 5));
    return out;
}

ZipArchive::~ZipArchive()
{
    zip_discard(_zip);
}

std::optional<QByteArray> ZipArchive::read(const QString &name, qint64 limit, QString &error)
{
    if (!_exhausted.isEmpty()) {
        error = _exhausted;
        return std::nullopt;
    }
    const auto it = _index.constFind(name);
    if (it == _index.cend()) {
        error = QStringLiteral("not in the file");
        return std::nullopt;
    }
    // A caller can lower the archive's own limit for an entry but not raise it.
    limit = std::min(limit, _limits.maxEntryBytes);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size the archive claims is only a first check; what is inflated is counted below.
    if (zip_stat_index(_zip, *it, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(limit)) {
        error = QStringLiteral("inflates to more than %1").arg(mib(limit));
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen_index(_zip, *it, 0);
    if (!file) {
        error = QStringLiteral("cannot be read (%1)").arg(QString::fromUtf8(zip_strerror(_zip)));
        return std::nullopt;
    }
    // An entry counts as read only after a complete, undamaged read. Bytes from a failed attempt
    // stay in the total, and a retry adds to it again.
    const bool again = _counted.contains(*it);
    QByteArray out;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            // The message comes from the open entry, so it has to be copied before the entry is
            // closed.
            error = QStringLiteral("cannot be read (%1)").arg(QString::fromUtf8(zip_file_strerror(file)));
            zip_fclose(file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (!again)
            _inflated += n;
        if (_inflated > _limits.maxTotalBytes) {
            _exhausted = QStringLiteral("the file inflates to more than %1 (a zip bomb?)").arg(mib(_limits.maxTotalBytes));
            error = _exhausted;
            zip_fclose(file);
            return std::nullopt;
        }
        // Tested before appending, so the result never grows past the limit. With a limit of 100
        // KiB and full chunks, the first 64 KiB is kept and the second is refused, as 128 exceeds
        // 100.
        if (out.size() + n > limit) {
            error = QStringLiteral("inflates to more than %1").arg(mib(limit));
            zip_fclose(file);
            return std::nullopt;
        }
        out.append(chunk, qsizetype(n));
    }
    // A damaged entry reads to its end but fails its checksum here.
    if (zip_fclose(file) != 0) {
        error = QStringLiteral("is damaged");
        return std::nullopt;
    }
    _counted.insert(*it);
    return out;
}

} // namespace orvanel
