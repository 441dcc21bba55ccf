#pragma once

#include "speechengine.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanel {

// One engine call as the app sends it to the speech host.
struct SpeechRequest
{
    quint64 id = 0;
    QString operation; // "setLanguage", "languages", "setRate", "setVolume", "speak", "voiceName"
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
// received, with the request's id. Whatever cannot be read is reported as nothing, never
// trusted.
namespace speechprotocol {

[[nodiscard]] QByteArray encodeRequest(const SpeechRequest &request);
[[nodiscard]] std::optional<SpeechRequest> decodeRequest(const QByteArray &line);
[[nodiscard]] QByteArray encodeReply(const SpeechReply &reply);
[[nodiscard]] std::optional<SpeechReply> decodeReply(const QByteArray &line);
[[nodiscard]] QByteArray readyLine();
[[nodiscard]] bool isReadyLine(const QByteArray &line);

// Carries one request out on the engine; an unknown operation is a failure.
[[nodiscard]] SpeechAnswer run(SpeechEngine &engine, const SpeechRequest &request);

} // namespace speechprotocol

} // namespace orvanel
