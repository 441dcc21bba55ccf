#include "desktopapp.h"
#include "desktopservices.h"
#include "allocator.h"
#include "stderrconsole.h"

#include <QApplication>

using namespace orvanel;

int main(int argc, char *argv[])
{
    keepLargeBuffersOutOfTheHeap();
    StderrConsole console;
    DesktopServices services;
    registerDesktopServices(console, services);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    DesktopApp app(console, services);
    return QApplication::exec();
}
