#pragma once

#include "appcontext.h"
#include "bundledfonts.h"
#include "desktopservices.h"
#include "fileassetbundle.h"
#include "frequentwords.h"
#include "hostedcuevoice.h"
#include "hostedtexttospeechfactory.h"
#include "preferences.h"
#include "qtclock.h"
#include "quilletapp.h"
#include "setup.h"
#include "setupfile.h"
#include "soundeffectoutput.h"
#include "startarguments.h"
#include "vocabularyassetbundle.h"
#include "vocabularyservice.h"

#include <memory>

namespace orvanel {

class Console;

// Sets up the desktop services; runs before the QApplication exists. A failing registration is
// one console line and start-up goes on.
void registerDesktopServices(Console &console, DesktopServices &services);

// One console line naming the words of the command line that are neither an option nor a board file.
void reportIgnoredArguments(Console &console, const StartArguments &start);

// The real app: the real adapters wired into the window, shown at 1280x800. Built once the
// QApplication exists, and destroyed before it. The executable and the benchmarks both start the
// app through this class, so they run the same thing.
class DesktopApp
{
public:
    // `start`: what this start's command line asks for (the set-up window, a board file).
    DesktopApp(Console &console, DesktopServices &services, const StartArguments &start);

    // A later start handed its request over: does what a start with those arguments does (the
    // set-up window opened or raised, the board file offered), or, with nothing asked, brings
    // the window to the front.
    void takeLaterStart(const StartArguments &start);

    [[nodiscard]] QuilletApp &window() { return _root; }
    [[nodiscard]] const AppContext &context() const { return _context; }
    [[nodiscard]] Preferences &preferences() { return _preferences; }
    [[nodiscard]] HostedTextToSpeechFactory &speech() { return _speech; }

private:
    void _open(const StartArguments &start);

    Console &_console;
    QtClock _clock;
    FileAssetBundle _assets;
    BundledFonts _fonts; // before the first widget
    // Built now: it starts the speech host, whose engine's slow start runs while the user finds a
    // symbol.
    HostedTextToSpeechFactory _speech;
    // The cue voice of auditory scanning: a speech host of its own, started only by the first cue.
    HostedCueVoice _cues;
    SoundEffectOutput _audio;
    Preferences _preferences;
    // Read once at start; a bad file gives console lines and the standard set-up.
    SetupFile _setupFile;
    Setup _setup;
    // What the screens read: the caregiver's chosen vocabulary over the app's own bundle.
    VocabularyAssetBundle _boardAssets;
    // The set-up window's Vocabulary part; none where the import is not built.
    std::unique_ptr<VocabularyService> _vocabularies;
    // How often the person chose each symbol of the vocabulary the boards show.
    FrequentWords _frequent;
    const AppContext _context;
    QuilletApp _root;
};

} // namespace orvanel
