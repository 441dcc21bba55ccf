#include "fontcodepages.h"

#include <QtEndian>

#include <optional>

namespace orvanel {

namespace {

struct Table
{
    qsizetype record; // where its entry in the table directory starts
    qsizetype offset;
    qsizetype length;
};

constexpr qsizetype DirectoryStart = 12;
constexpr qsizetype RecordSize = 16;
constexpr quint32 SymbolCodePage = 1u << 31;
constexpr qsizetype CodePageOffset = 78; // ulCodePageRange1, OS/2 version 1 and later
constexpr qsizetype CheckSumAdjustmentOffset = 8;

quint16 u16(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put32(QByteArray &data, qsizetype at, quint32 value)
{
    qToBigEndian(value, data.data() + at);
}

std::optional<Table> findTable(const QByteArray &font, const char tag[4])
{
    const int count = u16(font, 4);
    if (font.size() < DirectoryStart + count * RecordSize)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = DirectoryStart + i * RecordSize;
        if (QByteArrayView(font).sliced(record, 4) != QByteArrayView(tag, 4))
            continue;
        const qsizetype offset = u32(font, record + 8);
        const qsizetype length = u32(font, record + 12);
        if (offset > font.size() || length > font.size() - offset)
            return std::nullopt;
        return Table{record, offset, length};
    }
    return std::nullopt;
}

// The sum of the big-endian 32-bit words of a span inside the file, the last one padded with
// zeros.
quint32 checkSum(const QByteArray &font, qsizetype offset, qsizetype length)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < length; at += 4) {
        quint32 word = 0;
        for (qsizetype i = 0; i < 4; ++i)
            word = (word << 8) | (at + i < length ? quint8(font[offset + at + i]) : 0u);
        sum += word;
    }
    return sum;
}

// Whether the character maps include a Unicode one and no symbol one (Windows platform 3,
// encoding 0).
bool mapsUnicodeNotSymbols(const QByteArray &font, const Table &cmap)
{
    if (cmap.length < 4)
        return false;
    const int count = u16(font, cmap.offset + 2);
    if (cmap.length < 4 + qsizetype(count) * 8)
        return false;
    bool unicode = false;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = cmap.offset + 4 + i * 8;
        const int platform = u16(font, entry);
        const int encoding = u16(font, entry + 2);
        if (platform == 3 && encoding == 0)
            return false;
        unicode = unicode || platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    }
    return unicode;
}

} // namespace

QByteArray FontCodePages::withoutFalseSymbolClaim(const QByteArray &font)
{
    // TrueType outlines (0x00010000) or CFF ("OTTO"); collections ("ttcf") are left alone.
    if (font.size() < DirectoryStart)
        return font;
    const quint32 version = u32(font, 0);
    if (version != 0x00010000 && version != 0x4F54544F)
        return font;
    const auto os2 = findTable(font, "OS/2");
    const auto cmap = findTable(font, "cmap");
    if (!os2 || !cmap || os2->length < CodePageOffset + 4 || u16(font, os2->offset) < 1)
        return font;
    const quint32 codePages = u32(font, os2->offset + CodePageOffset);
    if (!(codePages & SymbolCodePage) || !mapsUnicodeNotSymbols(font, *cmap))
        return font;

    QByteArray fixed = font;
    put32(fixed, os2->offset + CodePageOffset, codePages & ~SymbolCodePage);
    put32(fixed, os2->record + 4, checkSum(fixed, os2->offset, os2->length));
    // The whole file sums to a fixed value once head's adjustment is counted as zero.
    if (const auto head = findTable(fixed, "head"); head && head->length >= CheckSumAdjustmentOffset + 4) {
        put32(fixed, head->offset + CheckSumAdjustmentOffset, 0);
        put32(fixed, head->offset + CheckSumAdjustmentOffset, 0xB1B0AFBAu - checkSum(fixed, 0, fixed.size()));
    }
    return fixed;
}

} // namespace orvanel
