#include "desktopapp.h"

#include "platformregistration.h"
#include "processspeechhostlauncher.h"

#include <QApplication>

namespace orvanel {

void registerDesktopServices(Console &console, DesktopServices &services)
{
    runPlatformRegistrations(
        console,
        {{QStringLiteral("the desktop directories service"), [&] { services.registerDirectories(); }},
         {QStringLiteral("the desktop URL opener"), [&] { services.registerUrlOpener(); }}});
}

DesktopApp::DesktopApp(Console &console, DesktopServices &services)
    : _assets(QApplication::applicationDirPath()), _fonts(_assets, console),
      _speech(_clock, console, std::make_unique<ProcessSpeechHostLauncher>(), SpeechHostTiming{}), _audio(_assets, console, _clock),
      _context{_clock, console, _assets, _speech, _audio, services.urlOpener(), _preferences}, _root(_context)
{
    _root.resize(1280, 800);
    _root.show();
}

} // namespace orvanel
