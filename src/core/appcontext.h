#pragma once

namespace orvanel {

class AssetBundle;
class AudioOutput;
class Clock;
class Console;
class CueVoice;
class FrequentWords;
class SetupFile;
class TextToSpeechFactory;
class UrlOpener;
class VocabularyService;
struct Preferences;
struct Setup;

// The services every screen is given. main() fills it with the real adapters, tests with fakes.
struct AppContext
{
    Clock &clock;
    Console &console;
    AssetBundle &assets;
    TextToSpeechFactory &speech;
    AudioOutput &audio;
    UrlOpener &urlOpener;
    Preferences &preferences;
    // The caregiver's set-up for the person: switch timing and start values, as kept in the
    // set-up file; the set-up window changes it.
    Setup &setup;
    // Where the set-up is kept; none: the set-up window cannot be opened.
    const SetupFile *setupFile = nullptr;
    // The caregiver's personal vocabularies; none: the set-up window has no Vocabulary part.
    VocabularyService *vocabularies = nullptr;
    // How often the person chose each symbol; none: no Frequent category, nothing counted.
    FrequentWords *frequent = nullptr;
    // The cue voice of auditory scanning; none: positions are never spoken as they light.
    CueVoice *cues = nullptr;
};

} // namespace orvanel
