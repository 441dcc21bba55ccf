#pragma once

#include "allocator.h"
#include "desktopapp.h"
#include "desktopservices.h"
#include "stderrconsole.h"

#include <QApplication>

namespace orvanel {

// The process set-up of the executable, in order, around a body that gets the running app:
// allocator settings, the desktop services registered before the user interface, the
// application object, the app itself.
template<typename Body>
int runAsTheExecutable(int argc, char **argv, Body body)
{
    keepLargeBuffersOutOfTheHeap();
    StderrConsole console;
    DesktopServices services;
    registerDesktopServices(console, services);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    DesktopApp app(console, services);
    return body(app);
}

} // namespace orvanel
