#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace orvanel {

// One screen's handle on the operating system's text-to-speech engine. Every operation answers
// later on the UI thread through its callback, and never inside the call. An operation that
// fails calls `failed` with the engine's error text instead of `done`. Neither runs once
// `context` is destroyed, and destroying it withdraws the operation: words not yet spoken are
// never spoken, and words being spoken stop. That is how a screen gives up a request it has
// reported as failed.
class TextToSpeech
{
public:
    using Done = std::function<void()>;
    using Failed = std::function<void(const QString &error)>;
    // The engine's languages as locale tags ("en-US", "ta-IN"), or nothing when it has none to
    // tell.
    using Languages = std::function<void(const std::optional<QStringList> &)>;

    virtual ~TextToSpeech() = default;

    virtual void setLanguage(const QString &localeTag, const QObject *context, Done done,
                             Failed failed) = 0;
    virtual void getLanguages(const QObject *context, Languages done, Failed failed) = 0;
    virtual void setSpeechRate(double rate, const QObject *context, Done done, Failed failed) = 0;
    virtual void setVolume(double volume, const QObject *context, Done done, Failed failed) = 0;
    virtual void speak(const QString &text, const QObject *context, Done done, Failed failed) = 0;
};

// Hands each screen that speaks its own engine handle.
class TextToSpeechFactory
{
public:
    virtual ~TextToSpeechFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<TextToSpeech> create() = 0;
    // The user is on their way to speaking (a screen that speaks has opened): the engine may do
    // now, in the background, what its first word would otherwise wait for (such as reading its
    // voices). Returns at once and may be called at every such screen; a start where nothing is
    // said never pays for it.
    virtual void prepareToSpeak() = 0;
};

} // namespace orvanel
