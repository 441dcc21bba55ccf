#include "soundeffectoutput.h"

#include "assetbundle.h"
#include "clock.h"
#include "console.h"

#include <QSet>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace orvanel {

using std::chrono::milliseconds;

struct SoundEffectOutput::Player
{
    QString path; // "assets/note3.wav", as the console names it
    milliseconds length{0};
    QSoundEffect *effect = nullptr;
    std::unique_ptr<Timer> deadline;
    bool started = false;
};

std::optional<milliseconds> wavDuration(const QByteArray &bytes)
{
    auto u32 = [&bytes](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(at + 4);
        const qint64 available = bytes.size() - at - 8;
        if (id == "fmt ") {
            if (size < 16 || size > available)
                return std::nullopt;
            byteRate = u32(at + 8 + 8);
        } else if (id == "data") {
            if (byteRate == 0 || size > available)
                return std::nullopt;
            return milliseconds(size * 1000 / byteRate);
        }
        at += 8 + size + (size & 1); // chunks are padded to an even size
    }
    return std::nullopt;
}

SoundEffectOutput::SoundEffectOutput(AssetBundle &assets, Console &console, Clock &clock, QObject *parent)
    : QObject(parent), _assets(assets), _console(console), _clock(clock)
{
}

SoundEffectOutput::~SoundEffectOutput()
{
    for (auto &player : _players)
        _finished.append(player->effect);
    _players.clear();
    const QList<QSoundEffect *> deletable = _deletableNow(_finished);
    for (QSoundEffect *effect : std::as_const(_finished)) {
        // It reports "stopped" while it is destroyed; nobody may be listening by then.
        QObject::disconnect(effect, nullptr, nullptr, nullptr);
        if (deletable.contains(effect)) {
            delete effect;
        } else {
            // A load that may never finish: deleting this one would hang the process on its way
            // out. It is left to the operating system, still reachable so it is not a leak.
            static auto *const leftToTheSystem = new QList<QSoundEffect *>;
            effect->setParent(nullptr);
            leftToTheSystem->append(effect);
        }
    }
}

void SoundEffectOutput::play(const QString &soundName)
{
    const QString path = QStringLiteral("assets/") + soundName;
    auto fail = [&](const QString &reason) {
        _console.writeLine(QStringLiteral("Error playing sound: %1: %2").arg(path, reason));
    };
    if (soundName.contains(QLatin1Char('/')) || soundName.contains(QLatin1Char('\\'))) {
        fail(QStringLiteral("not a plain sound file name"));
        return;
    }
    const auto file = _assets.resolve(path);
    const AssetBytes read = file ? _assets.readBinary(path) : AssetBytes{};
    if (!read.bytes) {
        fail(read.error.isEmpty() ? QStringLiteral("not found in the asset bundle") : read.error);
        return;
    }
    const auto length = wavDuration(*read.bytes);
    if (!length) {
        fail(QStringLiteral("not a complete WAV file"));
        return;
    }

    auto owned = std::make_unique<Player>();
    Player *player = owned.get();
    player->path = path;
    player->length = *length;
    player->effect = new QSoundEffect(this);
    _players.push_back(std::move(owned));

    QSoundEffect *effect = player->effect;
    connect(effect, &QSoundEffect::statusChanged, effect, [this, player] { _statusChanged(player); });
    connect(effect, &QSoundEffect::playingChanged, effect, [this, player] { _playingChanged(player); });
    player->deadline = _clock.startSingleShot(LoadingDeadline, [this, player] {
        _release(player, QStringLiteral("still loading after %1 s").arg(LoadingDeadline.count() / 1000));
    });

    // A sample the cache already holds can turn ready or failed inside setSource().
    effect->setSource(QUrl::fromLocalFile(*file));
    if (!_isLive(player))
        return;
    effect->play(); // plays as soon as it has loaded
    if (!effect->isPlaying()) {
        _release(player, QStringLiteral("playback did not start"));
        return;
    }
    player->started = true;
}

void SoundEffectOutput::_statusChanged(Player *player)
{
    switch (player->effect->status()) {
    case QSoundEffect::Error:
        _release(player, QStringLiteral("the file could not be decoded as a WAV sound"));
        break;
    case QSoundEffect::Ready: {
        // Loaded: from now on only the end of playback matters, bounded in case it never comes.
        const milliseconds limit = player->length + EndGrace;
        player->deadline = _clock.startSingleShot(limit, [this, player, limit] {
            _release(player, QStringLiteral("no end of playback reported within %1 s; is there an audio output?")
                                 .arg(double(limit.count()) / 1000.0));
        });
        break;
    }
    default:
        break;
    }
    if (!_finished.isEmpty())
        _scheduleDisposal(); // a load has ended: deleting may be safe again
}

void SoundEffectOutput::_playingChanged(Player *player)
{
    if (!player->started || player->effect->isPlaying())
        return;
    if (player->effect->status() == QSoundEffect::Error)
        _release(player, QStringLiteral("the file could not be decoded as a WAV sound"));
    else
        _release(player); // ended
}

void SoundEffectOutput::_release(Player *player, const QString &failure)
{
    const auto it = std::find_if(_players.begin(), _players.end(),
                                 [player](const auto &p) { return p.get() == player; });
    if (it == _players.end())
        return;
    std::unique_ptr<Player> owned = std::move(*it);
    _players.erase(it);
    if (!failure.isEmpty())
        _console.writeLine(QStringLiteral("Error playing sound: %1: %2").arg(owned->path, failure));
    QObject::disconnect(owned->effect, nullptr, nullptr, nullptr);
    owned->effect->stop();
    // One given up while loading may still finish; that is when it can go.
    connect(owned->effect, &QSoundEffect::statusChanged, this, &SoundEffectOutput::_scheduleDisposal);
    _finished.append(owned->effect);
    // Not now: we may be inside one of the effect's own signals.
    _scheduleDisposal();
}

bool SoundEffectOutput::_isLive(const Player *player) const
{
    return std::any_of(_players.begin(), _players.end(), [player](const auto &p) { return p.get() == player; });
}

bool SoundEffectOutput::_anyLoading() const
{
    auto loading = [](const QSoundEffect *e) { return e->status() == QSoundEffect::Loading; };
    return std::any_of(_players.begin(), _players.end(), [&](const auto &p) { return loading(p->effect); })
           || std::any_of(_finished.begin(), _finished.end(), loading);
}

void SoundEffectOutput::_scheduleDisposal()
{
    if (_disposalScheduled)
        return;
    _disposalScheduled = true;
    QMetaObject::invokeMethod(this, [this] { _disposeFinished(); }, Qt::QueuedConnection);
}

QList<QSoundEffect *> SoundEffectOutput::_deletableNow(const QList<QSoundEffect *> &candidates) const
{
    if (!_anyLoading())
        return candidates;
    // A load is running, and it may never end. Deleting the last player of a file would wait for
    // it; any other player of a file goes at once. So each file keeps one player: a live one, or
    // else one finished one that surely holds the sound (not one that failed to load).
    QSet<QUrl> held;
    for (const auto &player : _players)
        held.insert(player->effect->source());
    QList<QSoundEffect *> keepers;
    for (QSoundEffect *effect : candidates) {
        if (held.contains(effect->source()))
            continue;
        const auto sameFile = std::find_if(keepers.begin(), keepers.end(), [effect](const QSoundEffect *k) {
            return k->source() == effect->source();
        });
        if (sameFile == keepers.end())
            keepers.append(effect);
        else if ((*sameFile)->status() == QSoundEffect::Error && effect->status() != QSoundEffect::Error)
            *sameFile = effect;
    }
    QList<QSoundEffect *> deletable;
    for (QSoundEffect *effect : candidates) {
        if (!keepers.contains(effect))
            deletable.append(effect);
    }
    return deletable;
}

void SoundEffectOutput::_disposeFinished()
{
    _disposalScheduled = false;
    // What stays is tried again when the next load ends.
    const QList<QSoundEffect *> deletable = _deletableNow(_finished);
    for (QSoundEffect *effect : deletable) {
        _finished.removeOne(effect);
        delete effect;
    }
}

} // namespace orvanel
