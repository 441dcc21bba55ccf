#pragma once

#include "assetbundle.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace orvanel {

// The asset bundle as files on disk under one root folder (beside the executable).
//
// Paths are built from catalogue data (a symbol's id becomes a file name), so every path is
// checked before it touches the disk: only plain relative paths that stay inside the root are
// served. Anything else is answered exactly like a missing file.
//
// Texts are read and decoded on a worker thread of their own; a text larger than any real
// catalogue is refused unread, so a huge file costs neither the scan nor the machine's memory.
// Pictures, sounds and fonts are read at once on the caller's thread, under a limit of their own
// for the same reason. A read reserves what the file holds, not what the limit allows.
class FileAssetBundle final : public AssetBundle
{
public:
    static constexpr qint64 TextSizeLimit = 32 * 1024 * 1024;
    // Far above any real picture, note or font (the largest shipped is under 1 MB).
    static constexpr qint64 BinarySizeLimit = 64 * 1024 * 1024;

    // Create it on the thread whose event loop gets the answers.
    explicit FileAssetBundle(const QString &root);
    ~FileAssetBundle() override;
    FileAssetBundle(const FileAssetBundle &) = delete;
    FileAssetBundle &operator=(const FileAssetBundle &) = delete;

    void readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver) override;
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override;
    [[nodiscard]] AssetBytes readBinary(const QString &path) const override;
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override;

    // The canonical root; empty when the folder does not exist (every read then fails).
    [[nodiscard]] QString root() const { return _root; }

    // The path rules, the same on every platform: `path` as a plain relative path ("." segments
    // dropped), or nothing when it could name anything outside the bundle or be read differently by
    // another layer (see the definition).
    [[nodiscard]] static std::optional<QString> plainRelativePath(const QString &path);
    // Whether Windows opens a file of this name, in any folder, as a device (CON, NUL, COM1...).
    [[nodiscard]] static bool isWindowsDeviceName(const QString &segment);

private:
    [[nodiscard]] AssetText _readText(const QString &path) const;

    QString _root;
    QObject _answers; // lives on the creating thread; answers are posted to it
    QThreadPool _reader;
};

} // namespace orvanel
