#include "appcontext.h"
#include "desktopservices.h"
#include "fileassetbundle.h"
#include "platformregistration.h"
#include "preferences.h"
#include "qtclock.h"
#include "quilletapp.h"
#include "soundeffectoutput.h"
#include "stderrconsole.h"
#include "texttospeech.h"

#include <QApplication>
#include <QDir>

using namespace orvanel;

namespace {
// Until the real engines are wired in.
class NoSpeech final : public TextToSpeechFactory
{
public:
    std::unique_ptr<TextToSpeech> create() override { return nullptr; }
};
} // namespace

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
    NoSpeech speech;
    SoundEffectOutput audio(assets, console, clock);
    Preferences preferences;
    const AppContext app{clock, console, assets, speech, audio, services.urlOpener(), preferences};

    QuilletApp root(app);
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
