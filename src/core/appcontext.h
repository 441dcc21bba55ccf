#pragma once

namespace orvanel {

class AssetBundle;
class AudioOutput;
class Clock;
class Console;
class TextToSpeechFactory;
class UrlOpener;
struct Preferences;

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
};

} // namespace orvanel
