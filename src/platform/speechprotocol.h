#pragma once

#include "speechengine.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace orvanel {

// One engine call as the app sends it to the speech host.
struct SpeechRequest
{
    quint64 id = 0;
    // "setLanguage", "languages", "setRate", "setVolume", "speak", "voiceName", "prepare"; the cue
    // voice's "speakToEnd", "voices", "setVoice", "outputs", "setOutput"
    QString operation;
    QString text;
    double number = 0;
};

// The host's answer to the request `id`.
struct SpeechReply
{
    quint64 id = 0;
    SpeechAnswer answer;
};

// The line protocol between the app and its speech host: one JSON object per line, each way.
// The host says it is ready once its engine is built, then answers every request in the order
// received, with the request's id. The app may withdraw a request it sent (one line naming its
// id, never answered): see SpeechHostQueue. Whatever cannot be read is reported as nothing,
// never trusted.
namespace speechprotocol {

[[nodiscard]] QByteArray encodeRequest(const SpeechRequest &request);
[[nodiscard]] std::optional<SpeechRequest> decodeRequest(const QByteArray &line);
[[nodiscard]] QByteArray encodeWithdrawal(quint64 id);
[[nodiscard]] std::optional<quint64> decodeWithdrawal(const QByteArray &line);
[[nodiscard]] QByteArray encodeReply(const SpeechReply &reply);
[[nodiscard]] std::optional<SpeechReply> decodeReply(const QByteArray &line);
[[nodiscard]] QByteArray readyLine();
[[nodiscard]] bool isReadyLine(const QByteArray &line);

// Carries one request out on the engine; an unknown operation is a failure.
// `cut`: whether words being spoken to their end are no longer wanted.
[[nodiscard]] SpeechAnswer run(SpeechEngine &engine, const SpeechRequest &request,
                               const std::function<bool()> &cut = {});

} // namespace speechprotocol

// The host's requests on their way to the engine. Requests run one at a time on the engine's
// thread; a withdrawal can come from any thread, also while the engine is blocked in a call. A
// request withdrawn before it runs never reaches the engine; words withdrawn while or after
// they were handed over are stopped as soon as the engine's thread is free (right after the
// call that took them, or at stopWithdrawn()).
class SpeechHostQueue
{
public:
    // Any thread. True when `id` is the request the engine is running now: words being spoken to
    // their end keep the engine's thread, so the caller interrupts the engine from here.
    bool withdraw(quint64 id);
    // The engine's thread: one request, and its answer.
    [[nodiscard]] SpeechReply run(SpeechEngine &engine, const SpeechRequest &request);
    // The engine's thread, after a withdrawal: stops the words last handed over if they were
    // withdrawn.
    void stopWithdrawn(SpeechEngine &engine);

private:
    [[nodiscard]] bool _take(quint64 id);

    std::mutex _mutex;
    std::vector<quint64> _withdrawn; // ids not run yet, or the words last handed over
    quint64 _spoken = 0;              // the request whose words the engine took last
    quint64 _running = 0;             // the request on the engine now
};

} // namespace orvanel
