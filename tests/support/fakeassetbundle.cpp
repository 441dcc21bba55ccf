/*
 * Answers asset reads from the `files` map. A text read is noted, then either queued on the event
 * loop or parked in `_pending` until deliver(); both ways run the decoder first and the delivery
 * after it. Byte reads and path lookups answer at once.
 */
#include "fakeassetbundle.h"

#include <QMetaObject>
#include <QStringDecoder>

#include <utility>

namespace orvanel::test {

AssetText FakeAssetBundle::_read(const QString &path) const
{
    const auto it = files.constFind(path);
    if (it == files.constEnd())
        return {false, {}, QStringLiteral("Unable to load asset: \"%1\".").arg(path)};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*it);
    if (decoder.hasError())
        return {false, {}, QStringLiteral("Invalid UTF-8 in asset: \"%1\".").arg(path)};
    return {true, text, {}};
}

void FakeAssetBundle::readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver)
{
    // Noted before the context check, so a read without a context is still listed though it is
    // never answered.
    textReads.append(path);
    if (!context)
        return;
    if (hold) {
        _pending.push_back({path, context, std::move(decode), std::move(deliver)});
        return;
    }
    // Looked up now: a later put() does not change this answer, whereas a held read sees the files
    // as they are at deliver().
    const AssetText result = _read(path);
    QMetaObject::invokeMethod(
        const_cast<QObject *>(context),
        [decode = std::move(decode), deliver = std::move(deliver), result] {
            decode(result);
            deliver();
        },
        Qt::QueuedConnection);
}

void FakeAssetBundle::deliver()
{
    // Emptied first, so a callback may start another held read without disturbing this loop; that
    // one waits for the next deliver().
    auto pending = std::exchange(_pending, {});
    for (auto &p : pending) {
        if (p.context) {
            p.decode(_read(p.path));
            p.deliver();
        }
    }
}

std::optional<QByteArray> FakeAssetBundle::readBytes(const QString &path) const
{
    const auto it = files.constFind(path);
    if (it == files.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> FakeAssetBundle::resolve(const QString &path) const
{
    if (!files.contains(path))
        return std::nullopt;
    return QStringLiteral("/fake-bundle/") + path;
}

} // namespace orvanel::test
