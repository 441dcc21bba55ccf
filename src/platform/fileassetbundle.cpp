#include "fileassetbundle.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

namespace orvanel {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

} // namespace

bool FileAssetBundle::isWindowsDeviceName(const QString &segment)
{
    // Windows reads the name before the first dot, trailing spaces dropped, in any case.
    QString base = segment.section(u'.', 0, 0);
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == QLatin1String(device))
            return true;
    }
    if (base.size() != 4 || !(base.startsWith(u"COM") || base.startsWith(u"LPT")))
        return false;
    const char16_t n = base.at(3).unicode();
    return (n >= u'0' && n <= u'9') || n == u'\u00b9' || n == u'\u00b2' || n == u'\u00b3';
}

// Absolute paths, ".." (even one that would stay inside: no shipped path needs it), empty
// segments, backslashes (separators on Windows: UNC and "\\?\" paths too), colons (drive letters
// and drive-relative paths, URL schemes, alternate data streams, Qt's ":/" resources), control
// characters (NUL truncates the name in the C library) and broken UTF-16 are refused. So are the
// names Windows reads as something else, on every platform so that a bundle behaves the same
// everywhere: device names ("nul.png" opens the null device) and names ending in a dot or a space
// (Windows drops those, so "a.png." would open "a.png").
std::optional<QString> FileAssetBundle::plainRelativePath(const QString &path)
{
    if (path.isEmpty() || !path.isValidUtf16())
        return std::nullopt;
    for (const QChar c : path) {
        if (isControl(c.unicode()) || c == u'\\' || c == u':')
            return std::nullopt;
    }
    QStringList kept;
    for (const QString &segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"..")
            return std::nullopt;
        if (segment == u".")
            continue;
        if (segment.endsWith(u'.') || segment.endsWith(u' ') || isWindowsDeviceName(segment))
            return std::nullopt;
        kept.append(segment);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

namespace {

// The offset of the first byte that does not start a well-formed UTF-8 sequence (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or -1 when all of `bytes` is valid.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        unsigned char lo = 0x80, hi = 0xbf; // allowed range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xc2 && b <= 0xdf) {
            length = 2;
        } else if (b >= 0xe0 && b <= 0xef) {
            length = 3;
            if (b == 0xe0)
                lo = 0xa0;
            else if (b == 0xed)
                hi = 0x9f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            length = 4;
            if (b == 0xf0)
                lo = 0x90;
            else if (b == 0xf4)
                hi = 0x8f;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xbf))
                return i;
        }
        i += length;
    }
    return -1;
}

// A path as it may appear in one console line: control characters and broken UTF-16 escaped.
QString printable(const QString &path)
{
    QString out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate();
        if (pair) {
            out.append(c).append(path.at(++i));
        } else if (isControl(c.unicode()) || c.isSurrogate()) {
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        } else {
            out.append(c);
        }
    }
    return out;
}

QString tooLarge(const QString &path, qint64 size, const char *kind, qint64 limit)
{
    return QStringLiteral("Asset too large: \"%1\" has %2 bytes; a %3 asset may have at most %4.")
        .arg(printable(path), QString::number(size), QLatin1String(kind), QString::number(limit));
}

struct WholeFile
{
    enum Outcome { Read, TooLarge, Failed } outcome = Failed;
    QByteArray bytes;
    qint64 size = 0; // when too large: the size seen
};

// All of an open file, if it holds at most `limit` bytes. The size is checked before reading, and
// again by what was read, in case the file grows meanwhile. Only what the file's size asks for is
// reserved (a read of `limit` + 1 bytes reserves that much, rounded up, whatever the file holds).
WholeFile readWhole(QFile &f, qint64 limit)
{
    WholeFile whole;
    whole.size = f.size();
    if (whole.size > limit) {
        whole.outcome = WholeFile::TooLarge;
        return whole;
    }
    // Exactly that: resize() would round a large size up to the next power of two.
    whole.bytes = QByteArray(whole.size, Qt::Uninitialized);
    QByteArray &bytes = whole.bytes;
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = f.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return whole;
        if (n == 0)
            break; // shrunk meanwhile
        got += n;
    }
    bytes.truncate(got);
    // Whatever was added since the size was taken, up to one byte past the limit.
    char block[16 * 1024];
    for (;;) {
        const qint64 n = f.read(block, qMin<qint64>(sizeof block, limit + 1 - bytes.size()));
        if (n < 0)
            return whole;
        if (n == 0)
            break;
        bytes.append(block, n);
        if (bytes.size() > limit) {
            whole.size = qMax<qint64>(f.size(), bytes.size());
            whole.bytes.clear();
            whole.outcome = WholeFile::TooLarge;
            return whole;
        }
    }
    whole.outcome = WholeFile::Read;
    return whole;
}

} // namespace

FileAssetBundle::FileAssetBundle(const QString &root) : _root(QFileInfo(root).canonicalFilePath())
{
    // One reader: reads are rare, and one at a time keeps a burst of them from taking the machine.
    _reader.setMaxThreadCount(1);
}

FileAssetBundle::~FileAssetBundle()
{
    // Reads under way still use this bundle; their answers are dropped with `_answers`.
    _reader.waitForDone();
}

std::optional<QString> FileAssetBundle::resolve(const QString &path) const
{
    if (_root.isEmpty())
        return std::nullopt;
    const auto relative = plainRelativePath(path);
    if (!relative)
        return std::nullopt;
    const QFileInfo info(_root + u'/' + *relative);
    // Regular files only: a directory is no asset, and a FIFO or device would block the read.
    if (!info.isFile())
        return std::nullopt;
    // Symbolic links are followed, so the target must still lie inside the root.
    const QString canonical = info.canonicalFilePath();
    const QString inside = _root.endsWith(u'/') ? _root : _root + u'/';
    if (canonical.isEmpty() || !canonical.startsWith(inside))
        return std::nullopt;
    return canonical;
}

std::optional<QByteArray> FileAssetBundle::readBytes(const QString &path) const
{
    return readBinary(path).bytes;
}

AssetBytes FileAssetBundle::readBinary(const QString &path) const
{
    const auto file = resolve(path);
    if (!file)
        return {};
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    WholeFile whole = readWhole(f, BinarySizeLimit);
    switch (whole.outcome) {
    case WholeFile::Read:
        return {std::move(whole.bytes), {}};
    case WholeFile::TooLarge:
        return {std::nullopt, tooLarge(path, whole.size, "binary", BinarySizeLimit)};
    case WholeFile::Failed:
        break;
    }
    return {std::nullopt, QStringLiteral("Unable to load asset: \"%1\".").arg(printable(path))};
}

AssetText FileAssetBundle::_readText(const QString &path) const
{
    const auto missing = [&path] {
        return AssetText{false, {}, QStringLiteral("Unable to load asset: \"%1\".").arg(printable(path))};
    };
    const auto file = resolve(path);
    if (!file)
        return missing();
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return missing();
    const WholeFile whole = readWhole(f, TextSizeLimit);
    if (whole.outcome == WholeFile::TooLarge)
        return {false, {}, tooLarge(path, whole.size, "text", TextSizeLimit)};
    if (whole.outcome == WholeFile::Failed)
        return missing();
    const QByteArray &bytes = whole.bytes;
    QByteArrayView text(bytes);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    if (const qsizetype bad = firstInvalidUtf8(text); bad >= 0) {
        const qsizetype offset = bad + (bytes.size() - text.size());
        return {false,
                {},
                QStringLiteral("Invalid UTF-8 in asset: \"%1\" (byte %2).").arg(printable(path)).arg(offset)};
    }
    return {true, QString::fromUtf8(text), {}};
}

void FileAssetBundle::readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver)
{
    // Nothing to deliver to: a read bound to no object is dropped like one whose object died.
    if (!context)
        return;
    // The worker never touches `context`: it posts to `_answers`, which lives on this thread, and
    // only there is the context checked.
    const QPointer<const QObject> alive(context);
    _reader.start([this, path, alive, decode = std::move(decode), deliver = std::move(deliver)] {
        decode(_readText(path));
        QMetaObject::invokeMethod(
            &_answers,
            [alive, deliver] {
                if (alive)
                    deliver();
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvanel
