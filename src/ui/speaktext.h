#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace orvanel {

class Clock;
class Console;
class Navigator;
class Screen;
class TextToSpeech;

// One request to speak `text` on an engine handle: set the language, check that the engine has
// it, set rate and volume, speak. A request that cannot go on says why on the console, also one
// the engine never answers (after a deadline; words it has taken by then are never cut by it).
// The request belongs to `owner` (an object that outlives the screen that asked, so leaving the
// board right after a tap does not swallow the words); it ends with it.
struct SpeakText
{
    std::shared_ptr<TextToSpeech> tts;
    Clock &clock;
    Console &console;
    QObject &owner;
    QString localeTag;
    // The engine lacks the language: the caller tells the user. Nothing was spoken.
    std::function<void()> languageMissing;
    // The engine has taken the text (it is being spoken).
    std::function<void()> taken;
};

void speakText(const SpeakText &request, const QString &text);

// Tells the user over `owner` that the engine has no voice for the language; the box closes by
// itself after five seconds (a timer on `clock`), or sooner at a tap.
void showLanguageNotSupported(Navigator &navigator, Screen *owner, Clock &clock);

} // namespace orvanel
