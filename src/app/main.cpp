/*
 * Starts Orvanel and runs Qt's event loop until it quits.
 */
#include "runasexecutable.h"

int main(int argc, char *argv[])
{
    return orvanel::runAsTheExecutable(argc, argv, [](orvanel::DesktopApp &) { return QApplication::exec(); });
}
