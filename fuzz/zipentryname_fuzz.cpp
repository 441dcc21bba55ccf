// Feeds arbitrary raw zip entry names to the name check: a name it takes is a plain relative path
// that the path check takes unchanged, so it can name nothing outside the archive.
#include "zipentryname.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace orvanel;
    const QByteArrayView raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto name = zipentry::safeName(raw)) {
        if (name->isEmpty() || name->startsWith(u'/') || name->contains(u'\\') || name->contains(u':') ||
            name->split(u'/').contains(QStringLiteral("..")) || zipentry::safePath(*name) != name)
            __builtin_trap();
        (void)zipentry::isJunk(*name);
    }
    (void)zipentry::safePath(QString::fromUtf8(raw));
    return 0;
}
