#pragma once

#include "assetbundle.h"

#include <QString>

#include <optional>

namespace orvanel {

// The asset bundle as files on disk under one root folder (beside the executable).
//
// Paths are built from catalogue data (a symbol's id becomes a file name), so every path is
// checked before it touches the disk: only plain relative paths that stay inside the root are
// served. Anything else is answered exactly like a missing file.
class FileAssetBundle final : public AssetBundle
{
public:
    explicit FileAssetBundle(const QString &root);

    void readText(const QString &path, const QObject *context, TextCallback done) override;
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override;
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
};

} // namespace orvanel
