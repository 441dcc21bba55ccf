#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace orvanel {

// Outcome of an asset read: the text, or the error that stopped it.
struct AssetText
{
    bool ok = false;
    QString text;
    QString error;
};

// The app's read-only bundle of data files, addressed by relative paths such as
// "lib/assets/english_category.json" or "assets/note3.wav".
class AssetBundle
{
public:
    using TextCallback = std::function<void(const AssetText &)>;

    virtual ~AssetBundle() = default;

    // Reads an asset as UTF-8 text. The callback runs later on the caller's event loop, never
    // inside this call, and not at all once `context` is destroyed.
    virtual void readText(const QString &path, const QObject *context, TextCallback done) = 0;

    // Reads an asset's bytes at once (pictures); nothing for a path that is missing or refused.
    [[nodiscard]] virtual std::optional<QByteArray> readBytes(const QString &path) const = 0;

    // The absolute file path of an asset that exists inside the bundle; nothing for a path that
    // is missing or that would lead outside the bundle.
    [[nodiscard]] virtual std::optional<QString> resolve(const QString &path) const = 0;
};

} // namespace orvanel
