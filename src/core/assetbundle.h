#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;

namespace orvanel {

// Outcome of an asset read: the text, or the error that stopped it.
struct AssetText
{
    bool ok = false;
    QString text;
    QString error;
};

// Outcome of a read of a picture, sound or font: the bytes, or nothing. `error` says why a file
// that is there could not be served (too large, unreadable), as one console line's text; it is
// empty when the asset is missing or its path refused, which each caller reports in its own words
// (or not at all: a missing symbol picture only leaves its square empty).
struct AssetBytes
{
    std::optional<QByteArray> bytes;
    QString error;
};

// The app's read-only bundle of data files, addressed by relative paths such as
// "lib/assets/english_category.json" or "assets/note3.wav".
class AssetBundle
{
public:
    using TextCallback = std::function<void(const AssetText &)>;
    // Works on a text just read, away from the UI thread; keeps what it makes for `Deliver`.
    using Decode = std::function<void(const AssetText &)>;
    using Deliver = std::function<void()>;

    virtual ~AssetBundle() = default;

    // Reads an asset as UTF-8 text and runs `decode` on it away from the UI thread, so that a
    // large file never stalls the scan; then runs `deliver` on the caller's event loop, never
    // inside this call, and not at all once `context` is destroyed. `decode` must touch nothing
    // but the text and what it shares with `deliver`, and must not throw.
    virtual void readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver) = 0;

    // The same, typed: `done` gets what `decode` made of the text.
    template <typename DecodeFn, typename DoneFn>
    void readText(const QString &path, const QObject *context, DecodeFn decode, DoneFn done)
    {
        using Result = std::invoke_result_t<DecodeFn &, const AssetText &>;
        auto made = std::make_shared<std::optional<Result>>();
        readDecoded(
            path, context,
            [decode = std::move(decode), made](const AssetText &text) { made->emplace(decode(text)); },
            [done = std::move(done), made] {
                if (*made)
                    done(std::move(**made));
            });
    }

    // Reads an asset as UTF-8 text; `done` runs as `deliver` does above.
    void readText(const QString &path, const QObject *context, TextCallback done)
    {
        readText(
            path, context, [](const AssetText &text) { return text; }, std::move(done));
    }

    // Reads an asset's bytes at once (pictures, sounds, fonts); nothing for a path that is missing,
    // refused or too large.
    [[nodiscard]] virtual std::optional<QByteArray> readBytes(const QString &path) const = 0;

    // The same, with the reason when a file that is there is not served. A bundle with nothing
    // more to say than `readBytes` need not override it.
    [[nodiscard]] virtual AssetBytes readBinary(const QString &path) const { return {readBytes(path), {}}; }

    // The absolute file path of an asset that exists inside the bundle; nothing for a path that
    // is missing or that would lead outside the bundle.
    [[nodiscard]] virtual std::optional<QString> resolve(const QString &path) const = 0;

    // A number that changes whenever what the bundle serves may have changed (a vocabulary put in
    // place, replaced or removed while the app runs), so that what was made of its files (kept
    // pictures, a board's categories) is made again. Cheap: asked for every picture drawn.
    [[nodiscard]] virtual quint64 generation() const { return 0; }
    // Looks whether the files changed since it last looked (a board is about to be shown), then
    // answers generation().
    virtual quint64 lookForChanges() { return generation(); }
};

} // namespace orvanel
