#pragma once

#include "allocator.h"
#include "desktopapp.h"
#include "desktopservices.h"
#include "qtclock.h"
#include "singleinstance.h"
#include "startarguments.h"
#include "stderrconsole.h"
#include "userplaces.h"

#include <QApplication>

namespace orvanel {

// The process set-up of the executable, in order, around a body that gets the running app:
// allocator settings, the desktop services registered before the user interface, the
// application object, one Orvanel per user session (a later start hands its request to the
// running one and ends here, before any of the app is built), the app itself.
template<typename Body>
int runAsTheExecutable(int argc, char **argv, Body body)
{
    keepLargeBuffersOutOfTheHeap();
    StderrConsole console;
    DesktopServices services;
    registerDesktopServices(console, services);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    const StartArguments start = StartArguments::parse(QCoreApplication::arguments().mid(1));
    reportIgnoredArguments(console, start);
    QtClock clock;
    SingleInstance instance({userplaces::instanceServerName(), userplaces::instanceLockFile()}, clock, console);
    switch (instance.claim(start.request())) {
    case SingleInstance::Claim::HandedOver:
        console.writeLine(QStringLiteral("Orvanel is already running; it was asked to %1.")
                              .arg(StartArguments::parse(start.request()).describe()));
        return 0;
    case SingleInstance::Claim::NoAnswer:
        return 1;
    case SingleInstance::Claim::First:
    case SingleInstance::Claim::Alone:
        break;
    }

    DesktopApp app(console, services, start);
    QObject::connect(&instance, &SingleInstance::requested, &application,
                     [&app](const QStringList &request) { app.takeLaterStart(StartArguments::parse(request)); });
    return body(app);
}

} // namespace orvanel
