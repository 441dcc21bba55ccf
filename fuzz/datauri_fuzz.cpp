// Feeds arbitrary text to the data: address decoder: whatever it returns fits the limit.
#include "datauri.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    constexpr qint64 limit = 4096;
    // Board files are UTF-8; Latin-1 reaches every code unit below 256 as well.
    for (const QString &uri : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        QString why;
        const auto decoded = orvanel::datauri::bytes(uri, limit, why);
        if ((decoded && decoded->size() > limit) || (!decoded && why.isEmpty()))
            __builtin_trap();
    }
    return 0;
}
