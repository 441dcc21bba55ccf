#pragma once

#include <QStringList>

namespace orvanel {

class AssetBundle;
class Console;

// The fonts shipped in the asset bundle ("fonts/"), so that Latin and Tamil letters look the same
// on every machine, also on one without a Tamil font. Building it registers them with Qt and makes
// them the application's font families, Latin first and Tamil after it for the letters the Latin
// font lacks; build it before the first widget. A font that cannot be loaded is one console line,
// and the machine's own fonts stand in for it.
class BundledFonts
{
public:
    BundledFonts(const AssetBundle &bundle, Console &console);

    // The bundle paths of the fonts, in the order their families are preferred.
    [[nodiscard]] static QStringList paths();

    // The families loaded, in order of preference; empty when none could be loaded.
    [[nodiscard]] QStringList families() const { return _families; }

private:
    QStringList _families;
};

} // namespace orvanel
