#pragma once

#include "assetbundle.h"

#include <QString>

namespace orvanel {

// The asset bundle as files on disk under one root folder (beside the executable).
class FileAssetBundle final : public AssetBundle
{
public:
    explicit FileAssetBundle(QString root);

    void readText(const QString &path, const QObject *context, TextCallback done) override;
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override;
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override;

    [[nodiscard]] QString root() const { return _root; }

private:
    QString _root;
};

} // namespace orvanel
