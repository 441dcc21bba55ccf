#include "fileassetbundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringDecoder>

namespace orvanel {

FileAssetBundle::FileAssetBundle(QString root) : _root(QFileInfo(root).canonicalFilePath()) {}

std::optional<QString> FileAssetBundle::resolve(const QString &path) const
{
    if (_root.isEmpty() || path.isEmpty() || QDir::isAbsolutePath(path))
        return std::nullopt;
    const QFileInfo info(QDir(_root).filePath(path));
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile())
        return std::nullopt;
    if (!canonical.startsWith(_root + QLatin1Char('/')))
        return std::nullopt;
    return canonical;
}

std::optional<QByteArray> FileAssetBundle::readBytes(const QString &path) const
{
    const auto file = resolve(path);
    if (!file)
        return std::nullopt;
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

void FileAssetBundle::readText(const QString &path, const QObject *context, TextCallback done)
{
    AssetText result;
    if (const auto bytes = readBytes(path)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        result.text = decoder.decode(*bytes);
        result.ok = !decoder.hasError();
        if (!result.ok) {
            result.text.clear();
            result.error = QStringLiteral("Invalid UTF-8 in asset: \"%1\".").arg(path);
        }
    } else {
        result.error = QStringLiteral("Unable to load asset: \"%1\".").arg(path);
    }
    QMetaObject::invokeMethod(
        const_cast<QObject *>(context), [done = std::move(done), result] { done(result); },
        Qt::QueuedConnection);
}

} // namespace orvanel
