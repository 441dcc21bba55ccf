#pragma once

#include "texttospeech.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace orvanel {

// Speech through Qt TextToSpeech. The app has one engine, built and used on a worker thread of
// its own: building it takes seconds (speech-dispatcher lists thousands of voices), and a wedged
// speech-dispatcher can block a call for ever, so the UI thread never calls it. Every handle
// posts its calls to that thread, where they run in order behind the engine's construction; the
// answers come back on the UI thread. A call the engine never finishes simply never answers.
class QtTextToSpeechFactory final : public TextToSpeechFactory
{
public:
    // Starts the worker and the engine's construction at once. `engine` names a Qt TextToSpeech
    // engine; empty lets Qt choose the platform's default.
    explicit QtTextToSpeechFactory(const QString &engine = defaultEngine());
    ~QtTextToSpeechFactory() override;
    QtTextToSpeechFactory(const QtTextToSpeechFactory &) = delete;
    QtTextToSpeechFactory &operator=(const QtTextToSpeechFactory &) = delete;

    [[nodiscard]] std::unique_ptr<TextToSpeech> create() override;

    // The name of the voice the engine speaks with now, answered like the handles' calls.
    void voiceName(const QObject *context, std::function<void(const QString &)> done);

    // "speechd" on Linux; elsewhere empty, for Qt's default (SAPI or WinRT on Windows).
    [[nodiscard]] static QString defaultEngine();

    // The app's speech rate (0 to 1, 0.5 a normal speaking pace) on Qt's scale (-1 to 1, 0 the
    // engine's normal pace).
    [[nodiscard]] static double qtRate(double rate);

    class Core;

private:
    std::shared_ptr<Core> _core;
};

} // namespace orvanel
