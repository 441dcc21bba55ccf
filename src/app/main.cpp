#include "appcontext.h"
#include "desktopservices.h"
#include "fileassetbundle.h"
#include "platformregistration.h"
#include "preferences.h"
#include "qtclock.h"
#include "qttexttospeechfactory.h"
#include "quilletapp.h"
#include "soundeffectoutput.h"
#include "stderrconsole.h"

#include <QApplication>
#include <QDir>

using namespace orvanel;

int main(int argc, char *argv[])
{
    StderrConsole console;
    DesktopServices services;
    runPlatformRegistrations(
        console, {{QStringLiteral("the desktop directories service"), [&] { services.registerDirectories(); }},
                  {QStringLiteral("the desktop URL opener"), [&] { services.registerUrlOpener(); }}});

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    QtClock clock;
    FileAssetBundle assets(QApplication::applicationDirPath());
    // Built now, so the engine's slow start runs in the background while the user finds a symbol.
    QtTextToSpeechFactory speech;
    SoundEffectOutput audio(assets, console, clock);
    Preferences preferences;
    const AppContext app{clock, console, assets, speech, audio, services.urlOpener(), preferences};

    QuilletApp root(app);
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
