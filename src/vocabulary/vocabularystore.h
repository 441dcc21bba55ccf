#pragma once

#include "vocabularyrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace orvanel {

// The imported vocabularies, one folder each under one root (the user's data place). A new or
// replaced vocabulary is made in a hidden work folder beside them and swapped into place whole.
class VocabularyStore
{
public:
    using Now = std::function<QDateTime()>;

    // `now` tells the age of work folders left by imports that never finished.
    explicit VocabularyStore(QString root, Now now = &QDateTime::currentDateTimeUtc)
        : _root(std::move(root)), _now(std::move(now))
    {
    }

    struct Entry
    {
        QString name;
        std::optional<VocabularyRecord> record; // none when its record is missing or broken
        qint64 bytes = 0;
    };

    [[nodiscard]] const QString &root() const { return _root; }
    [[nodiscard]] QString folder(const QString &name) const { return _root + u'/' + name; }
    [[nodiscard]] bool contains(const QString &name) const;
    // The vocabularies by name; the work folders of imports are not among them.
    [[nodiscard]] QList<Entry> list() const;

    // A new hidden work folder that removes itself unless installed; nothing, with `error`, when
    // the root cannot be made. Work folders over a day old, left by imports that were killed, are
    // removed first.
    [[nodiscard]] std::unique_ptr<QTemporaryDir> workFolder(QString &error) const;
    // Puts a finished work folder in the place of `name`; the one it replaces is removed.
    [[nodiscard]] bool install(QTemporaryDir &work, const QString &name, QString &error) const;
    [[nodiscard]] bool remove(const QString &name, QString &error) const;

private:
    void _removeStaleWork() const;

    QString _root;
    Now _now;
};

} // namespace orvanel
