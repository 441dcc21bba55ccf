#pragma once

#include <QString>
#include <QStringList>

namespace orvanel {

// What the app's command line asks for: `--setup` (the desktop entry's "Set up Orvanel"), and a
// board file opened from the desktop, whose import the set-up window offers.
struct StartArguments
{
    bool setup = false;
    QString boardFile; // a path ending .obf or .obz (any case); empty when none was given
    QStringList ignored; // other words that are not options, a second board file included

    // `arguments` without the program's name. Options other than --setup are left to Qt.
    [[nodiscard]] static StartArguments parse(const QStringList &arguments);
    // What a later start hands to the Orvanel already running: arguments that parse() reads back
    // as this, with the board file's path made absolute (the running app has its own working
    // folder). The words ignored stay behind.
    [[nodiscard]] QStringList request() const;
    // In words, for the console: "open the set-up window and offer /a/b.obz".
    [[nodiscard]] QString describe() const;
};

} // namespace orvanel
