#pragma once

#include "texttospeech.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvanel::test {

// A scripted engine shared by all handles it creates. Every call is recorded in `calls`
// ("setLanguage en-US", "getLanguages", "setSpeechRate 0.5", "setVolume 1", "speak hello").
// Answers are queued; answer() / answerAll() deliver them, or set `autoAnswer` to deliver them
// on the event loop. A call whose context is destroyed before its answer is withdrawn: it is
// recorded in `withdrawn`, and its answer never comes.
class FakeSpeech final : public TextToSpeechFactory
{
public:
    [[nodiscard]] std::unique_ptr<TextToSpeech> create() override;
    void prepareToSpeak() override { ++prepared; }

    // Delivers the oldest pending answer (if its context lives); false when none is pending.
    bool answer();
    void answerAll();
    [[nodiscard]] int pendingCount() const { return static_cast<int>(_pending.size()); }

    QStringList calls;
    QStringList withdrawn; // as in `calls`
    int prepared = 0;      // prepareToSpeak() calls
    int handlesCreated = 0;
    int handlesAlive = 0;
    std::optional<QStringList> languages = QStringList{QStringLiteral("en-US"), QStringLiteral("ta-IN")};
    QString failOperation; // an operation name that fails ("speak"), or empty
    bool autoAnswer = false;
    bool unavailable = false; // create() hands out no handle, as on a machine without an engine

    struct Pending
    {
        QPointer<const QObject> context;
        std::function<void()> run;
        quint64 id = 0;
    };
    void enqueue(const QObject *context, const QString &call, std::function<void()> run);

private:
    std::vector<Pending> _pending;
    quint64 _nextId = 1;
    // The queued automatic answers go with the engine: none reaches a later test's engine.
    QObject _answers;
};

} // namespace orvanel::test
