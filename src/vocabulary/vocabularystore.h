#pragma once

#include "folderswap.h"
#include "vocabularyrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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
    // The stored spelling of the vocabulary `name` names (vocabulary::sameName); empty when none.
    [[nodiscard]] QString storedName(const QString &name) const;
    [[nodiscard]] bool contains(const QString &name) const { return !storedName(name).isEmpty(); }
    // The vocabularies by name; the work folders of imports are not among them.
    [[nodiscard]] QList<Entry> list() const;

    // A new hidden work folder that removes itself unless installed; nothing, with `error`, when
    // the root cannot be made. What killed swaps left is recovered first (recover()), then work
    // folders over a day old, left by imports that were killed, are removed.
    [[nodiscard]] std::unique_ptr<QTemporaryDir> workFolder(QString &error) const;
    // Puts a finished work folder in the place of `name`, written through to the disk first; the
    // one it replaces is removed with the work folder.
    [[nodiscard]] bool install(QTemporaryDir &work, const QString &name, QString &error,
                               const SwapSteps &steps = {}) const;
    [[nodiscard]] bool remove(const QString &name, QString &error) const;

    // Puts back a vocabulary that a swap killed half-way left parked with no folder under its
    // name, and removes parked copies whose swap had finished. One line for each vocabulary put
    // back or that could not be.
    QStringList recover() const;

private:
    void _removeStaleWork() const;

    QString _root;
    Now _now;
};

} // namespace orvanel
