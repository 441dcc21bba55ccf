#pragma once

#include <QString>
#include <QStringList>

namespace orvanel {

class AssetBundle;
class Console;

// The fonts shipped in the asset bundle ("fonts/"), so that Latin and Tamil letters look the same
// on every machine, also on one without a Tamil font. Building it registers them with Qt and makes
// them the application's font families, Latin first and Tamil after it for the letters the Latin
// font lacks; build it before the first widget. A font that cannot be loaded is one console line,
// and the machine's own fonts stand in for it.
//
// A distribution package may ship, instead of a copy, a symbolic link to the distribution's own
// file of the same font. The bundle refuses every link that leaves it, so such a font is read
// through its link here, and only when the link is one of `paths()` in `bundleFolder` and leads to
// a regular file inside one of `systemFontFolders`.
class BundledFonts
{
public:
    // Far above any real font file: a larger one is refused unread.
    static constexpr qint64 LinkedFontSizeLimit = 64 * 1024 * 1024;

    BundledFonts(const AssetBundle &bundle, Console &console, const QString &bundleFolder = {},
                 const QStringList &systemFontFolders = BundledFonts::systemFontFolders());

    // The bundle paths of the fonts, in the order their families are preferred.
    [[nodiscard]] static QStringList paths();
    // The folders the system's own fonts are installed in (none on Windows).
    [[nodiscard]] static QStringList systemFontFolders();

    // The families loaded, in order of preference; empty when none could be loaded.
    [[nodiscard]] QStringList families() const { return _families; }

private:
    QStringList _families;
};

} // namespace orvanel
