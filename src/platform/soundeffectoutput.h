#pragma once

#include "audiooutput.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QSoundEffect;

namespace orvanel {

class AssetBundle;
class Clock;
class Console;

// Plays bundle sounds with Qt Multimedia, one QSoundEffect per play() so that quick plays
// overlap and a sounding one is never cut off. Each player is released as soon as its sound has
// ended or failed; a failure is one console line and nothing else.
//
// Qt's sample cache shares one loaded sound among the players of a file. Deleting the last player
// of a file blocks the deleting thread until the cache's loader is idle, and a file the loader
// cannot finish reading keeps it busy for ever. So files are checked before they are handed to it;
// finished players are deleted at once while no player is loading, and while one is (perhaps for
// ever) only those whose file another player still holds: one player per file waits.
class SoundEffectOutput final : public QObject, public AudioOutput
{
public:
    // Loading a checked file takes milliseconds; one still loading after this is given up.
    static constexpr std::chrono::milliseconds LoadingDeadline{3000};
    // How long after the clip's own length the end of playback may take to be reported. Without
    // an audio output QSoundEffect reports playing for ever; this bounds it.
    static constexpr std::chrono::milliseconds EndGrace{5000};

    SoundEffectOutput(AssetBundle &assets, Console &console, Clock &clock, QObject *parent = nullptr);
    ~SoundEffectOutput() override;
    SoundEffectOutput(const SoundEffectOutput &) = delete;
    SoundEffectOutput &operator=(const SoundEffectOutput &) = delete;

    void play(const QString &soundName) override;

    // Players started and not yet released.
    [[nodiscard]] int livePlayers() const { return static_cast<int>(_players.size()); }

private:
    struct Player;
    void _statusChanged(Player *player);
    void _playingChanged(Player *player);
    void _release(Player *player, const QString &failure = {});
    [[nodiscard]] bool _isLive(const Player *player) const;
    [[nodiscard]] bool _anyLoading() const;
    // The players of `candidates` that can be deleted now without waiting for Qt's loader.
    [[nodiscard]] QList<QSoundEffect *> _deletableNow(const QList<QSoundEffect *> &candidates) const;
    void _scheduleDisposal();
    void _disposeFinished();

    AssetBundle &_assets;
    Console &_console;
    Clock &_clock;
    std::vector<std::unique_ptr<Player>> _players;
    QList<QSoundEffect *> _finished; // released, waiting until deleting them cannot block
    bool _disposalScheduled = false;
};

// The playing time of a complete WAV file. Nothing for bytes that are not one: no RIFF/WAVE
// header, no complete format chunk, or less data than the header announces (Qt's loader would
// wait for the rest for ever).
[[nodiscard]] std::optional<std::chrono::milliseconds> wavDuration(const QByteArray &bytes);

} // namespace orvanel
