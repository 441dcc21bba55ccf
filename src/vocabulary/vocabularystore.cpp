#include "vocabularystore.h"

#include "folderswap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace orvanel {

namespace {
const QString workPrefix = QStringLiteral(".import-");
// Where a swap that takes two moves parks the old folder: the name says whose it is, so that it is
// put back if the process dies between the moves, and never judged a leftover by its age.
const QString parkedPrefix = QStringLiteral(".parked-");
// An import takes seconds to minutes; one in another process keeps its folder this long.
constexpr qint64 staleAfterSeconds = 24 * 60 * 60;
} // namespace

QString VocabularyStore::storedName(const QString &name) const
{
    if (!vocabulary::isValidName(name))
        return {};
    const QStringList folders = QDir(_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.contains(name))
        return name;
    for (const QString &stored : folders) {
        if (vocabulary::isValidName(stored) && vocabulary::sameName(stored, name))
            return stored;
    }
    return {};
}

QStringList VocabularyStore::recover() const
{
    QStringList lines;
    const QFileInfoList parked =
        QDir(_root).entryInfoList({parkedPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &copy : parked) {
        if (copy.isSymLink())
            continue;
        const QString name = copy.fileName().mid(parkedPrefix.size());
        if (!vocabulary::isValidName(name))
            continue;
        if (contains(name)) {
            // The swap had put the new one in place: the parked copy is the old one.
            QDir(copy.filePath()).removeRecursively();
        } else if (QDir().rename(copy.filePath(), folder(name))) {
            lines.append(QStringLiteral("Vocabulary \"%1\" was put back as it was before an import that did not finish")
                             .arg(name));
        } else {
            lines.append(QStringLiteral("Vocabulary \"%1\" is kept in %2 after an import that did not finish, and "
                                        "cannot be put back")
                             .arg(name, copy.filePath()));
        }
    }
    return lines;
}

QList<VocabularyStore::Entry> VocabularyStore::list() const
{
    QList<Entry> out;
    const QDir root(_root);
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (!vocabulary::isValidName(name))
            continue;
        Entry entry{name, std::nullopt, 0};
        QFile record(folder(name) + u'/' + vocabulary::recordFile);
        if (record.open(QIODevice::ReadOnly))
            entry.record = VocabularyRecord::fromJson(record.read(64 * 1024));
        QDirIterator files(folder(name), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext())
            entry.bytes += files.nextFileInfo().size();
        out.append(entry);
    }
    return out;
}

std::unique_ptr<QTemporaryDir> VocabularyStore::workFolder(QString &error) const
{
    if (!QDir().mkpath(_root)) {
        error = QStringLiteral("the folder %1 cannot be made").arg(_root);
        return nullptr;
    }
    recover();
    _removeStaleWork();
    auto work = std::make_unique<QTemporaryDir>(_root + u'/' + workPrefix + QStringLiteral("XXXXXX"));
    if (!work->isValid()) {
        error = QStringLiteral("no work folder can be made in %1 (%2)").arg(_root, work->errorString());
        return nullptr;
    }
    return work;
}

void VocabularyStore::_removeStaleWork() const
{
    const QDateTime now = _now();
    // Links are never followed: removeRecursively() deletes a link inside a folder, not what it
    // points at, and a link named like a work folder is left alone.
    const QFileInfoList found = QDir(_root).entryInfoList({workPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks |
                                                                                 QDir::NoDotAndDotDot);
    for (const QFileInfo &work : found) {
        if (!work.isSymLink() && work.lastModified().secsTo(now) > staleAfterSeconds)
            QDir(work.filePath()).removeRecursively();
    }
}

bool VocabularyStore::install(QTemporaryDir &work, const QString &name, QString &error, const SwapSteps &steps) const
{
    if (!vocabulary::isValidName(name)) {
        error = QStringLiteral("\"%1\" cannot name a vocabulary").arg(name);
        return false;
    }
    // The new vocabulary is whole on the disk before the old one can go.
    if (!syncFolder(work.path(), error)) {
        error = QStringLiteral("the new vocabulary cannot be written to the disk (%1)").arg(error);
        return false;
    }
    // The one it replaces keeps the spelling it was stored under.
    const QString stored = storedName(name);
    const QString target = folder(stored.isEmpty() ? name : stored);
    // The work folder then holds the old vocabulary, if any, and removes it with itself.
    const QString parked = _root + u'/' + parkedPrefix + QFileInfo(target).fileName();
    if (!swapFolderIntoPlace(work.path(), target, parked, error, steps)) {
        error = QStringLiteral("%1 cannot be put in place (%2)").arg(target, error);
        return false;
    }
    // And its new name is on the disk before the old one goes; a system that cannot say so
    // still has the vocabulary in place.
    QString ignored;
    (void)syncFolderNames(_root, ignored);
    return true;
}

bool VocabularyStore::remove(const QString &name, QString &error) const
{
    if (!contains(name)) {
        error = QStringLiteral("there is no vocabulary named \"%1\"").arg(name);
        return false;
    }
    // Moved out of the list in one step first, so a removal that stops half-way leaves no
    // half vocabulary behind under its name.
    const auto work = workFolder(error);
    if (!work)
        return false;
    const QString aside = work->path() + QStringLiteral("/removed");
    if (!QDir().rename(folder(name), aside)) {
        error = QStringLiteral("%1 cannot be removed").arg(folder(name));
        return false;
    }
    return true; // the work folder takes it with it
}

} // namespace orvanel
