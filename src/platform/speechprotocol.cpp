/*
 * Carries speech requests and their answers as JSON, one object per line, and runs the requests on
 * a SpeechEngine. A request is encoded on one side, decoded on the other, matched by its operation
 * name to an engine call, and its answer goes back under the same id. SpeechHostQueue wraps that
 * call so that a request can be withdrawn before, during or after it. Its list of withdrawn ids
 * and the running id are shared under a mutex, which is not held while the engine works. The
 * SpeechEngine defaults here serve engines without the cue voice's calls.
 */
#include "speechprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvanel::speechprotocol {

namespace {

QByteArray line(const QJsonObject &object)
{
    // Compact JSON escapes line breaks inside strings, so the one added here is the only one and a
    // reader can split messages at it.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> object(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Ids are whole numbers from 1 up, well within a double's exact range.
std::optional<quint64> id(const QJsonObject &object, QLatin1String key = QLatin1String("id"))
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined; the negated form also turns away NaN. 1.5 fails the second test, as it casts to
    // 1. Since 0 is refused, the queue can use it for "no request".
    if (!(number >= 1 && number <= 9007199254740992.0) || number != static_cast<double>(static_cast<quint64>(number)))
        return std::nullopt;
    return static_cast<quint64>(number);
}

} // namespace

QByteArray encodeRequest(const SpeechRequest &request)
{
    QJsonObject object{{QLatin1String("id"), static_cast<double>(request.id)},
                       {QLatin1String("op"), request.operation}};
    // A null text leaves the key out, while an empty one that is not null is still sent.
    if (!request.text.isNull())
        object.insert(QLatin1String("text"), request.text);
    if (request.operation == QLatin1String("setRate") || request.operation == QLatin1String("setVolume"))
        object.insert(QLatin1String("number"), request.number);
    return line(object);
}

std::optional<SpeechRequest> decodeRequest(const QByteArray &text)
{
    const std::optional<QJsonObject> o = object(text);
    if (!o)
        return std::nullopt;
    const std::optional<quint64> number = id(*o);
    if (!number || !o->value(QLatin1String("op")).isString())
        return std::nullopt;
    SpeechRequest request;
    request.id = *number;
    request.operation = o->value(QLatin1String("op")).toString();
    // A missing or mistyped text becomes an empty string and a number becomes 0. An unknown
    // operation passes here and is answered with a failure by run().
    request.text = o->value(QLatin1String("text")).toString();
    request.number = o->value(QLatin1String("number")).toDouble();
    return request;
}

QByteArray encodeWithdrawal(quint64 id)
{
    return line(QJsonObject{{QLatin1String("withdraw"), static_cast<double>(id)}});
}

// {"withdraw":7} gives 7. Such a line has no "id", so decodeRequest() refuses it and the two kinds
// cannot be confused.
std::optional<quint64> decodeWithdrawal(const QByteArray &text)
{
    const std::optional<QJsonObject> o = object(text);
    if (!o || !o->contains(QLatin1String("withdraw")))
        return std::nullopt;
    return id(*o, QLatin1String("withdraw"));
}

QByteArray encodeReply(const SpeechReply &reply)
{
    QJsonObject object{{QLatin1String("id"), static_cast<double>(reply.id)}};
    const SpeechAnswer &answer = reply.answer;
    if (answer.failed) {
        // The key alone marks a failure, even with an empty message; decodeReply() then puts in a
        // general one.
        object.insert(QLatin1String("error"), answer.error);
        return line(object);
    }
    if (answer.languages)
        object.insert(QLatin1String("languages"), QJsonArray::fromStringList(*answer.languages));
    else
        object.insert(QLatin1String("languages"), QJsonValue::Null);
    object.insert(QLatin1String("text"), answer.text);
    return line(object);
}

std::optional<SpeechReply> decodeReply(const QByteArray &text)
{
    const std::optional<QJsonObject> o = object(text);
    if (!o)
        return std::nullopt;
    const std::optional<quint64> number = id(*o);
    if (!number)
        return std::nullopt;
    SpeechReply reply;
    reply.id = *number;
    if (o->contains(QLatin1String("error"))) {
        const QString error = o->value(QLatin1String("error")).toString();
        reply.answer = SpeechAnswer::failure(error.isEmpty() ? QStringLiteral("the speech engine failed") : error);
        return reply;
    }
    // Every other answer names its list, or null for none.
    const QJsonValue languages = o->value(QLatin1String("languages"));
    if (languages.isArray()) {
        QStringList tags;
        for (const QJsonValue &tag : languages.toArray()) {
            if (!tag.isString())
                return std::nullopt;
            tags.append(tag.toString());
        }
        reply.answer.languages = tags;
    } else if (!languages.isNull()) {
        // A missing key reads as undefined, not null, so a reply with neither a list nor an error
        // is refused.
        return std::nullopt;
    }
    reply.answer.text = o->value(QLatin1String("text")).toString();
    return reply;
}

QByteArray readyLine()
{
    return line(QJsonObject{{QLatin1String("ready"), true}});
}

bool isReadyLine(const QByteArray &text)
{
    const std::optional<QJsonObject> o = object(text);
    return o && o->value(QLatin1String("ready")).toBool();
}

// Only speakToEnd uses `cut`; an empty one is replaced, since calling an empty std::function
// throws. There is no operation for stop(): the queue calls it itself.
SpeechAnswer run(SpeechEngine &engine, const SpeechRequest &request, const std::function<bool()> &cut)
{
    const QString &op = request.operation;
    if (op == QLatin1String("setLanguage"))
        return engine.setLanguage(request.text);
    if (op == QLatin1String("languages"))
        return engine.languages();
    if (op == QLatin1String("setRate"))
        return engine.setRate(request.number);
    if (op == QLatin1String("setVolume"))
        return engine.setVolume(request.number);
    if (op == QLatin1String("speak"))
        return engine.speak(request.text);
    if (op == QLatin1String("voiceName"))
        return engine.voiceName();
    if (op == QLatin1String("speakToEnd"))
        return engine.speakToEnd(
            request.text, cut ? cut : [] { return false; });
    if (op == QLatin1String("voices"))
        return engine.voices(request.text);
    if (op == QLatin1String("setVoice"))
        return engine.setVoice(request.text);
    if (op == QLatin1String("outputs"))
        return engine.outputs();
    if (op == QLatin1String("setOutput"))
        return engine.setOutput(request.text);
    if (op == QLatin1String("prepare")) {
        // What the first word would wait for: the engine's languages, read now. No one needs the
        // list itself.
        SpeechAnswer answer = engine.languages();
        // Only the list is dropped; a failure and its message still reach the caller.
        answer.languages.reset();
        return answer;
    }
    return SpeechAnswer::failure(QStringLiteral("the speech host does not know the request \"%1\"").arg(op.left(40)));
}

} // namespace orvanel::speechprotocol

namespace orvanel {

// Returns as soon as speak() does and never asks `cut`, so a withdrawal meanwhile takes effect
// only through the queue's check after the call.
SpeechAnswer SpeechEngine::speakToEnd(const QString &text, const std::function<bool()> &)
{
    return speak(text);
}

SpeechAnswer SpeechEngine::voices(const QString &)
{
    SpeechAnswer answer;
    // An empty list, not an absent one: it is sent as [] where an absent one is sent as null.
    answer.languages = QStringList();
    return answer;
}

SpeechAnswer SpeechEngine::setVoice(const QString &name)
{
    if (name.isEmpty())
        return {};
    return SpeechAnswer::failure(QStringLiteral("The voice \"%1\" is not offered.").arg(name.left(80)));
}

SpeechAnswer SpeechEngine::outputs()
{
    SpeechAnswer answer;
    // The id before the tab is empty, the one value the default setOutput() accepts.
    answer.languages = QStringList{QStringLiteral("\tDefault output")};
    return answer;
}

SpeechAnswer SpeechEngine::setOutput(const QString &id)
{
    if (id.isEmpty())
        return {};
    return SpeechAnswer::failure(QStringLiteral("This speech engine can only speak on the default output."));
}

// Remembers the id even if its request has not arrived yet, and only once, so that a single
// _take() clears it. True means the engine is working on it now.
bool SpeechHostQueue::withdraw(quint64 id)
{
    const std::lock_guard lock(_mutex);
    if (std::find(_withdrawn.begin(), _withdrawn.end(), id) == _withdrawn.end())
        _withdrawn.push_back(id);
    return id == _running;
}

bool SpeechHostQueue::_take(quint64 id)
{
    const std::lock_guard lock(_mutex);
    const auto it = std::find(_withdrawn.begin(), _withdrawn.end(), id);
    if (it == _withdrawn.end())
        return false;
    _withdrawn.erase(it);
    return true;
}

SpeechReply SpeechHostQueue::run(SpeechEngine &engine, const SpeechRequest &request)
{
    {
        // Requests come in the order sent: a withdrawal of an earlier one came too late to
        // matter, and need not be kept.
        const std::lock_guard lock(_mutex);
        // With request 8 arriving, 6 spoken last and 5 and 6 withdrawn, 5 is forgotten but 6
        // stays, as its words may still be sounding and stopWithdrawn() needs it. This relies on
        // ids that grow.
        std::erase_if(_withdrawn, [&](quint64 id) { return id < request.id && id != _spoken; });
    }
    if (_take(request.id))
        return {request.id, SpeechAnswer::failure(QStringLiteral("withdrawn before it reached the engine"))};
    {
        const std::lock_guard lock(_mutex);
        // A withdrawal that lands just before this gets false from withdraw(), but its id stays
        // listed for the cut and for the check after the call.
        _running = request.id;
    }
    const quint64 id = request.id;
    // The cut only looks and does not remove the id, so the _take() after the call still finds it.
    SpeechAnswer answer = speechprotocol::run(engine, request, [this, id] {
        const std::lock_guard lock(_mutex);
        return std::find(_withdrawn.begin(), _withdrawn.end(), id) != _withdrawn.end();
    });
    {
        const std::lock_guard lock(_mutex);
        _running = 0;
    }
    const bool words =
        request.operation == QLatin1String("speak") || request.operation == QLatin1String("speakToEnd");
    // Failed words leave _spoken at the earlier request, so withdrawing them does not stop that
    // one. _spoken is changed without the lock, so run() and stopWithdrawn() must share a thread.
    if (words && !answer.failed)
        _spoken = request.id;
    // Withdrawn while the engine was taking it: the words must not be heard.
    if (_take(request.id) && _spoken == request.id) {
        engine.stop();
        _spoken = 0;
    }
    return {request.id, answer};
}

// For words withdrawn after their request was answered. Only the latest count: with 9 spoken last,
// a withdrawal of 7 stops nothing.
void SpeechHostQueue::stopWithdrawn(SpeechEngine &engine)
{
    if (_spoken == 0 || !_take(_spoken))
        return;
    engine.stop();
    _spoken = 0;
}

} // namespace orvanel
