#pragma once

#include "vocabularyrecord.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace orvanel {

// The imported vocabularies, one folder each under one root (the user's data place). A new or
// replaced vocabulary is made in a hidden work folder beside them and swapped into place whole.
class VocabularyStore
{
public:
    explicit VocabularyStore(QString root) : _root(std::move(root)) {}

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
    // the root cannot be made.
    [[nodiscard]] std::unique_ptr<QTemporaryDir> workFolder(QString &error) const;
    // Puts a finished work folder in the place of `name`; the one it replaces is removed.
    [[nodiscard]] bool install(QTemporaryDir &work, const QString &name, QString &error) const;
    [[nodiscard]] bool remove(const QString &name, QString &error) const;

private:
    QString _root;
};

} // namespace orvanel
