#pragma once

#include <QByteArray>

namespace orvanel {

// Some fonts made with FontForge, Lohit Tamil among them, claim the "Symbol" code page in their
// OS/2 table although they map Unicode and have no symbol character map. Fontconfig ignores that
// claim, but Qt on Windows classifies fonts by their code pages: such a font counts as a symbol
// font with no writing system, so Qt never picks it for Tamil text on its own. This drops the
// false claim from a font file held in memory, keeping the file's checksums valid.
class FontCodePages
{
public:
    // The font file with the Symbol code page cleared when the font has a Unicode character map
    // and no symbol one; any other file (a real symbol font, a collection, something that is not
    // a TrueType or OpenType font, a damaged table directory) comes back unchanged.
    [[nodiscard]] static QByteArray withoutFalseSymbolClaim(const QByteArray &font);
};

} // namespace orvanel
