#include "speechdengine.h"

#include "allocator.h"
#include "voicechoice.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <libspeechd.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvanel {

namespace {

constexpr qint64 retryAfterMs = 3000;
// The longest a cue may take to be said; the app gives up on it before that.
constexpr auto longestCue = std::chrono::seconds(15);
// How often a cue being spoken looks whether it is still wanted, besides when it is woken.
constexpr auto cutCheck = std::chrono::milliseconds(100);

// The ends of messages, as the service's notifications tell them on libspeechd's own thread.
// The callbacks carry no pointer of ours: one list for the process, which has one engine.
struct Ends
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<size_t> ended;     // ids of messages spoken to their end
    std::vector<size_t> cancelled; // ids of messages cancelled
};

Ends &ends()
{
    static Ends all;
    return all;
}

void onEnd(size_t message, size_t, SPDNotificationType type)
{
    Ends &e = ends();
    {
        const std::lock_guard lock(e.mutex);
        (type == SPD_EVENT_END ? e.ended : e.cancelled).push_back(message);
    }
    e.changed.notify_all();
}
// The most a voice listing may take, in time and in bytes (espeak-ng's is about 0.5 MB).
constexpr int listingSeconds = 20;
constexpr qsizetype listingBytes = 32 * 1024 * 1024;

// A socket, closed with it.
struct Socket
{
    int fd = -1;
    Socket() = default;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
};

// One output module's answer to "LIST SYNTHESIS_VOICES", read over a connection of its own to
// the service's local socket. libspeechd's reader takes about as long again as the service
// itself for the 13,000-line answer, and a first word may be waiting for it. Nothing when it
// cannot be read this way (another kind of address, a refusal): the caller asks libspeechd.
std::optional<QByteArray> readListing(const char *module)
{
    char *error = nullptr;
    SPDConnectionAddress *address = spd_get_default_address(&error);
    std::free(error);
    if (!address)
        return std::nullopt;
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const bool local = address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name &&
                       std::strlen(address->unix_socket_name) < sizeof where.sun_path;
    if (local)
        std::strcpy(where.sun_path, address->unix_socket_name);
    SPDConnectionAddress__free(address);
    if (!local)
        return std::nullopt;
    Socket socket;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval patience{listingSeconds, 0};
    if (socket.fd < 0 || ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0 ||
        ::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience) != 0 ||
        ::connect(socket.fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0)
        return std::nullopt;
    const QByteArray commands = "SET SELF CLIENT_NAME Orvanel:voices:main\r\nSET SELF OUTPUT_MODULE " +
                                QByteArray(module) + "\r\nLIST SYNTHESIS_VOICES\r\n";
    if (::send(socket.fd, commands.constData(), static_cast<size_t>(commands.size()), MSG_NOSIGNAL) != commands.size())
        return std::nullopt;
    // Three answers, each ending with a line whose code is followed by a space.
    QByteArray answer;
    qsizetype scanned = 0;
    QList<QByteArray> finals;
    char chunk[65536];
    while (finals.size() < 3) {
        const ssize_t got = ::recv(socket.fd, chunk, sizeof chunk, 0);
        if (got <= 0 || answer.size() + got > listingBytes)
            return std::nullopt;
        answer.append(chunk, got);
        for (qsizetype end = answer.indexOf('\n', scanned); end >= 0; end = answer.indexOf('\n', scanned)) {
            if (end - scanned >= 4 && answer.at(scanned + 3) == ' ')
                finals.append(answer.mid(scanned, 3));
            scanned = end + 1;
        }
    }
    if (finals.size() != 3 || !finals[0].startsWith('2') || !finals[1].startsWith('2') || finals[2] != "249")
        return std::nullopt;
    return answer;
}

// A reply of libspeechd's, freed with it.
struct Reply
{
    char *text = nullptr;
    Reply() = default;
    ~Reply() { std::free(text); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
};

} // namespace

// One connection to the service, closed with it.
struct SpeechdEngine::Connection
{
    SPDConnection *spd;
    explicit Connection(SPDConnection *connection) : spd(connection) {}
    ~Connection() { spd_close(spd); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

std::unique_ptr<SpeechEngine> createPlatformSpeechEngine(SpeechRole role)
{
    return std::make_unique<SpeechdEngine>(role);
}

SpeechdEngine::SpeechdEngine(SpeechRole role) : _role(role)
{
    _open();
}

SpeechdEngine::~SpeechdEngine() = default;

SpeechAnswer SpeechdEngine::setLanguage(const QString &localeTag)
{
    if (!_connected())
        return _notConnected();
    const QLocale locale(QString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_')));
    // Passed on even when the service does not know it: the caller checks the list.
    if (spd_set_language(_connection->spd, locale.uiLanguages().value(0).toUtf8().constData()) != 0) {
        _lost();
        return _notConnected();
    }
    _localeTag = localeTag;
    return _chooseStandardVoice();
}

SpeechAnswer SpeechdEngine::_chooseStandardVoice()
{
    const SpeechdVoices *voices = _voices();
    if (!voices)
        return _notConnected();
    // The service files several voices under one locale, and not all of them speak it (see
    // chooseVoice): choose among them explicitly.
    const QString &localeTag = _localeTag;
    const QList<SpeechdVoices::Voice> filed = _filedFor(localeTag);
    QStringList names;
    QHash<QString, QString> codes;
    for (const SpeechdVoices::Voice &voice : filed) {
        names.append(voice.name);
        codes.insert(voice.name, voice.code);
    }
    const QString chosen = chooseVoice(names, codes, localeTag);
    if (!chosen.isEmpty() && (!_voice || _voice->name != chosen)) {
        const SpeechdVoices::Voice &voice = filed.at(names.indexOf(chosen));
        if (!_useVoice(voice)) {
            _lost();
            return _notConnected();
        }
        _voice = voice;
    }
    return {};
}

SpeechAnswer SpeechdEngine::languages()
{
    if (!_connected())
        return {}; // no list at all: the engine cannot tell
    const SpeechdVoices *voices = _voices();
    if (!voices)
        return {};
    SpeechAnswer answer;
    answer.languages = QStringList();
    for (const SpeechdVoices::Filed &filed : voices->locales) {
        if (filed.locale == QLocale::c())
            continue; // not a language: a voice that named none
        answer.languages->append(filed.locale.name().replace(QLatin1Char('_'), QLatin1Char('-')));
    }
    return answer;
}

SpeechAnswer SpeechdEngine::setRate(double rate)
{
    if (!_connected())
        return _notConnected();
    if (spd_set_voice_rate(_connection->spd, serviceRate(rate)) != 0) {
        _lost();
        return _notConnected();
    }
    _rate = serviceRate(rate);
    return {};
}

SpeechAnswer SpeechdEngine::setVolume(double volume)
{
    if (!_connected())
        return _notConnected();
    if (spd_set_volume(_connection->spd, serviceVolume(volume)) != 0) {
        _lost();
        return _notConnected();
    }
    _volume = serviceVolume(volume);
    return {};
}

SpeechAnswer SpeechdEngine::speak(const QString &text)
{
    if (text.trimmed().isEmpty())
        return SpeechAnswer::failure(QStringLiteral("There is no text to speak."));
    if (!_connected())
        return _notConnected();
    // A new word replaces this app's words still being spoken, as a tap means "now".
    spd_cancel(_connection->spd);
    if (spd_say(_connection->spd, SPD_MESSAGE, text.toUtf8().constData()) < 0) {
        _lost();
        return SpeechAnswer::failure(QStringLiteral("The speech service did not take the text."));
    }
    return {};
}

SpeechAnswer SpeechdEngine::stop()
{
    // Without a connection there is nothing this engine could still reach.
    if (!_connection)
        return {};
    if (spd_cancel(_connection->spd) != 0) {
        _lost();
        return _notConnected();
    }
    return {};
}

SpeechAnswer SpeechdEngine::voiceName()
{
    SpeechAnswer answer;
    answer.text = _voice ? _voice->name : QString();
    return answer;
}

SpeechAnswer SpeechdEngine::speakToEnd(const QString &text, const std::function<bool()> &cut)
{
    if (_role != SpeechRole::Cues)
        return SpeechEngine::speakToEnd(text, cut);
    if (text.trimmed().isEmpty())
        return SpeechAnswer::failure(QStringLiteral("There is no text to speak."));
    if (!_connected())
        return _notConnected();
    Ends &e = ends();
    {
        const std::lock_guard lock(e.mutex);
        e.ended.clear();
        e.cancelled.clear();
    }
    // A cue replaces the one before, whatever is left of it.
    spd_cancel(_connection->spd);
    const int said = spd_say(_connection->spd, SPD_TEXT, text.toUtf8().constData());
    if (said < 0) {
        _lost();
        return SpeechAnswer::failure(QStringLiteral("The speech service did not take the text."));
    }
    const auto message = static_cast<size_t>(said);
    const auto contains = [message](const std::vector<size_t> &ids) {
        return std::find(ids.begin(), ids.end(), message) != ids.end();
    };
    const auto deadline = std::chrono::steady_clock::now() + longestCue;
    std::unique_lock lock(e.mutex);
    for (;;) {
        if (contains(e.ended))
            return {};
        // The person's words cut the cue off: it is over, and nothing failed.
        if (contains(e.cancelled)) {
            SpeechAnswer over;
            over.text = QStringLiteral("cut off by other speech");
            return over;
        }
        lock.unlock();
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late || cut()) {
            if (spd_cancel(_connection->spd) != 0)
                _lost();
            return SpeechAnswer::failure(
                late ? QStringLiteral("The speech service did not say when the cue ended.")
                     : QStringLiteral("The cue was cut."));
        }
        lock.lock();
        if (!contains(e.ended) && !contains(e.cancelled))
            e.changed.wait_for(lock, cutCheck);
    }
}

void SpeechdEngine::interrupt()
{
    ends().changed.notify_all();
}

SpeechAnswer SpeechdEngine::voices(const QString &localeTag)
{
    if (!_connected())
        return _notConnected();
    if (!_voices())
        return _notConnected();
    // Only voices that speak the language: the service also files others under its locale.
    const QString language = localeTag.section(QLatin1Char('-'), 0, 0);
    SpeechAnswer answer;
    answer.languages = QStringList();
    for (const SpeechdVoices::Voice &voice : _filedFor(localeTag)) {
        if (voice.code.isEmpty() ||
            voice.code.section(QLatin1Char('-'), 0, 0).compare(language, Qt::CaseInsensitive) == 0)
            answer.languages->append(voice.name);
    }
    return answer;
}

SpeechAnswer SpeechdEngine::setVoice(const QString &name)
{
    if (!_connected())
        return _notConnected();
    if (name.isEmpty())
        return _chooseStandardVoice();
    if (!_voices())
        return _notConnected();
    for (const SpeechdVoices::Voice &voice : _filedFor(_localeTag)) {
        if (voice.name != name)
            continue;
        if (!_useVoice(voice)) {
            _lost();
            return _notConnected();
        }
        _voice = voice;
        return {};
    }
    return SpeechAnswer::failure(
        QStringLiteral("The voice \"%1\" is not offered for %2.").arg(name.left(80), _localeTag));
}

QList<SpeechdVoices::Voice> SpeechdEngine::_filedFor(const QString &localeTag)
{
    const SpeechdVoices *voices = _voices();
    if (!voices)
        return {};
    return voices->filedUnder(QLocale(QString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_'))).name());
}

int SpeechdEngine::serviceRate(double rate)
{
    // Linear, with the app's 0.5 at the service's 0: the voice's own normal pace, which espeak-ng
    // sets slow enough to follow word by word.
    return static_cast<int>(std::lround(std::clamp(rate * 2.0 - 1.0, -1.0, 1.0) * 100));
}

int SpeechdEngine::serviceVolume(double volume)
{
    return static_cast<int>(std::lround((std::clamp(volume, 0.0, 1.0) - 0.5) * 200));
}

void SpeechdEngine::_open()
{
    _attempt.start();
    // spd_open() drops the reason of a failed connection without freeing it; ask for it and free it.
    char *reason = nullptr;
    const bool cues = _role == SpeechRole::Cues;
    // Only a connection of the threaded kind hears the service's notifications.
    SPDConnection *opened = spd_open2("Orvanel", cues ? "cues" : "main", nullptr,
                                      cues ? SPD_MODE_THREADED : SPD_MODE_SINGLE, nullptr, 1, &reason);
    std::free(reason);
    if (!opened)
        return;
    _connection = std::make_unique<Connection>(opened);
    if (cues) {
        opened->callback_end = onEnd;
        opened->callback_cancel = onEnd;
        if (spd_set_notification_on(opened, SPD_END) != 0 ||
            spd_set_notification_on(opened, SPD_CANCEL) != 0) {
            _lost();
            return;
        }
    }
    // What the last connection had been told, as the app does not tell it again at every call.
    bool told = true;
    if (_voice)
        told = _useVoice(*_voice);
    if (told && _rate)
        told = spd_set_voice_rate(_connection->spd, *_rate) == 0;
    if (told && _volume)
        told = spd_set_volume(_connection->spd, *_volume) == 0;
    if (!told)
        _lost();
}

bool SpeechdEngine::_connected()
{
    if (!_connection && (!_attempt.isValid() || _attempt.elapsed() >= retryAfterMs))
        _open();
    return _connection != nullptr;
}

void SpeechdEngine::_lost()
{
    _connection.reset();
    // A service that comes back may come back with other voices.
    _listed.reset();
}

const SpeechdVoices *SpeechdEngine::_voices()
{
    if (_listed)
        return &*_listed;
    SpeechdVoices voices;
    char **modules = spd_list_modules(_connection->spd);
    if (!modules) {
        _lost();
        return nullptr;
    }
    bool read = true;
    // Every output module, each asked for its voices; the one in use last.
    char *inUse = spd_get_output_module(_connection->spd);
    for (char **module = modules; read && *module; ++module) {
        if (const std::optional<QByteArray> listing = readListing(*module)) {
            addVoices(voices, *listing, QString::fromUtf8(*module));
            continue;
        }
        Reply listing;
        // The raw listing, read once: libspeechd's own parser rescans the rest of the answer at
        // every line, which for thousands of voices costs seconds.
        read = spd_set_output_module(_connection->spd, *module) == 0 &&
               spd_execute_command_with_reply(_connection->spd, const_cast<char *>("LIST SYNTHESIS_VOICES"), &listing.text) == 0 &&
               listing.text;
        if (read)
            addVoices(voices, QByteArray(listing.text), QString::fromUtf8(*module));
    }
    if (read && inUse)
        read = spd_set_output_module(_connection->spd, inUse) == 0;
    std::free(inUse);
    free_spd_modules(modules);
    if (!read) {
        _lost();
        return nullptr;
    }
    _listed = std::move(voices);
    releaseFreedMemory(); // what reading the listing left behind
    return &*_listed;
}

bool SpeechdEngine::_useVoice(const SpeechdVoices::Voice &voice)
{
    return spd_set_output_module(_connection->spd, voice.module.toUtf8().constData()) == 0 &&
           spd_set_synthesis_voice(_connection->spd, voice.name.toUtf8().constData()) == 0;
}

SpeechAnswer SpeechdEngine::_notConnected()
{
    return SpeechAnswer::failure(QStringLiteral("The speech service (speech-dispatcher) is not available."));
}

} // namespace orvanel
