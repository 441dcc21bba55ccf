#include "desktopapp.h"

#include "console.h"
#include "platformregistration.h"
#include "processspeechhostlauncher.h"
#include "setupwindow.h"
#include "userplaces.h"

#include <QApplication>

#ifdef ORVANEL_VOCABULARIES
#include "storevocabularyservice.h"
#endif

namespace orvanel {

namespace {
// The kept set-up, with its start values put into the run's preferences.
Setup startingSetup(const SetupFile &file, Preferences &preferences)
{
    Setup setup = file.load();
    applyStartValues(setup, preferences);
    return setup;
}

std::unique_ptr<VocabularyService> makeVocabularies([[maybe_unused]] Console &console)
{
#ifdef ORVANEL_VOCABULARIES
    // A vocabulary whose replacement was killed half-way is put back before any board asks for it.
    for (const QString &line : VocabularyStore(userplaces::vocabularies()).recover())
        console.writeLine(line);
    return std::make_unique<StoreVocabularyService>(userplaces::vocabularies(),
                                                    QApplication::applicationDirPath());
#else
    return nullptr;
#endif
}
} // namespace

void reportIgnoredArguments(Console &console, const StartArguments &start)
{
    if (!start.ignored.isEmpty())
        console.writeLine(
            QStringLiteral("Ignored on the command line: %1 (Orvanel opens .obf and .obz board files)")
                .arg(start.ignored.join(QStringLiteral(", "))));
}

void registerDesktopServices(Console &console, DesktopServices &services)
{
    runPlatformRegistrations(
        console,
        {{QStringLiteral("the desktop directories service"), [&] { services.registerDirectories(); }},
         {QStringLiteral("the desktop URL opener"), [&] { services.registerUrlOpener(); }}});
}

DesktopApp::DesktopApp(Console &console, DesktopServices &services, const StartArguments &start)
    : _console(console), _assets(QApplication::applicationDirPath()),
      _fonts(_assets, console, _assets.root()),
      _speech(_clock, console, std::make_unique<ProcessSpeechHostLauncher>(), SpeechHostTiming{}),
      _cues(_clock, console,
            std::make_unique<ProcessSpeechHostLauncher>(
                ProcessSpeechHostLauncher::besideTheApp(),
                QStringList{QStringLiteral("--role"), QStringLiteral("cues")})),
      _audio(_assets, console, _clock), _setupFile(userplaces::setupFile(), console),
      _setup(startingSetup(_setupFile, _preferences)),
      _boardAssets(_assets, userplaces::vocabularies(), _setup, _preferences, console),
      _vocabularies(makeVocabularies(console)),
      _frequent(
          userplaces::frequentWords(),
          [this](const QString &language) { return _boardAssets.vocabularyInUse(language); }, console),
      _context{
          _clock, console,     _boardAssets,        _speech,    _audio, services.urlOpener(), _preferences,
          _setup, &_setupFile, _vocabularies.get(), &_frequent, &_cues},
      _root(_context)
{
    _root.resize(1280, 800);
    _root.show();
    _open(start);
}

void DesktopApp::takeLaterStart(const StartArguments &start)
{
    _console.writeLine(
        QStringLiteral("A later start of Orvanel asked this one to %1.").arg(start.describe()));
    // Minimized, the set-up window would not be seen either.
    _root.setWindowState((_root.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    _root.raise();
    _root.activateWindow();
    _open(start);
}

// The desktop entry's "Set up Orvanel" and the Start menu's "Orvanel Set-up"; a board file
// opened from the desktop is offered for import there, never imported unasked.
void DesktopApp::_open(const StartArguments &start)
{
    if (!start.setup && start.boardFile.isEmpty())
        return;
    // With the caregiver lock on, the offer waits for the right PIN.
    (void)_root.openSetup([this, file = start.boardFile](SetupWindow &setup) {
        if (file.isEmpty())
            return;
        if (const QString why = setup.offerImport(file); !why.isEmpty())
            _console.writeLine(why);
    });
}

} // namespace orvanel
