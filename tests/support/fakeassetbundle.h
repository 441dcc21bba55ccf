#pragma once

#include "assetbundle.h"

#include <QHash>
#include <QPointer>

#include <vector>

namespace orvanel::test {

// An in-memory bundle. Text reads complete on the event loop (call QCoreApplication::
// processEvents or deliver()); with `hold` set they wait until deliver() is called. Decoding runs
// on the UI thread, just before delivery, so tests stay deterministic.
class FakeAssetBundle final : public AssetBundle
{
public:
    void put(const QString &path, const QByteArray &bytes) { files.insert(path, bytes); }

    void readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver) override;
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override;
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override;

    // Runs every held read whose context is still alive.
    void deliver();

    QHash<QString, QByteArray> files;
    QStringList textReads; // every path asked for, in order
    bool hold = false;

private:
    struct Pending
    {
        QString path;
        QPointer<const QObject> context;
        Decode decode;
        Deliver deliver;
    };
    [[nodiscard]] AssetText _read(const QString &path) const;
    std::vector<Pending> _pending;
};

} // namespace orvanel::test
