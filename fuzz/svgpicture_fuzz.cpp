// Feeds arbitrary bytes as a board's SVG picture to the rewriting that keeps only what a document
// carries inside itself: it refuses with a reason or gives a document that, rewritten again, comes
// out the same (so nothing it kept would be refused: no reference outside survives the rewrite).
#include "importlimits.h"
#include "svgpicture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    orvanel::ImportLimits limits;
    limits.decodeAllocationMiB = 1;
    QString why;
    const auto document = orvanel::selfContainedSvg(bytes, limits, why);
    if (!document) {
        if (why.isEmpty())
            __builtin_trap();
        return 0;
    }
    QString again;
    const auto rewritten = orvanel::selfContainedSvg(*document, limits, again);
    if (!rewritten || *rewritten != *document)
        __builtin_trap();
    return 0;
}
