#pragma once

#include "setup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

class VocabularyStore;

// How much of a backup file a restore reads at most. A backup is a file from anywhere (another
// computer, a stick, a mail): beyond any of these it is refused whole with one line.
struct BackupLimits
{
    static constexpr qint64 MiB = 1024 * 1024;

    int maxEntries = 1000; // files in the backup
    qint64 maxManifestBytes = 1 * MiB;
    qint64 maxVocabularyBytes = 1024 * MiB; // one vocabulary's board set, as inflated
    qint64 maxTotalBytes = 8 * 1024 * MiB;  // everything inflated
    // A file that inflates to more than this many times its packed size is a bomb, not a board set
    // (board sets are mostly PNG, which hardly packs); small files are let off.
    int maxRatio = 100;
    qint64 ratioFrom = 1 * MiB;
};

// What a backup holds, found whole and checked before anything is asked or changed.
struct BackupContents
{
    struct Vocabulary
    {
        QString name;
        QString language; // "english" or "tamil"
        QString entry;    // its board set inside the backup
    };
    bool settings = false;
    QList<Vocabulary> vocabularies;
};

// What the person chose to replace of what is already on this computer. Whatever is there and not
// chosen is kept as it is; whatever is not there is restored.
struct RestoreChoice
{
    bool replaceSettings = false;
    QStringList replaceVocabularies; // by name
};

struct BackupOutcome
{
    QString error;              // empty: done; else one line saying why nothing changed
    QStringList lines;          // what was done, one line each
    std::optional<Setup> setup; // the set-up restored, when it was

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// One zip holding the caregiver's set-up file and every personal vocabulary as an Open Board set
// (written by the exporter, so any Open Board reader reads them), with a small manifest. A restore
// imports the sets with the importer and all its limits, and writes the set-up through the set-up
// file's own checks; it is all or nothing.
class Backup
{
public:
    Backup(const VocabularyStore &store, QString setupFile, QString builtinRoot, BackupLimits limits = {})
        : _store(store), _setupFile(std::move(setupFile)), _builtinRoot(std::move(builtinRoot)),
          _limits(limits)
    {
    }

    // Written whole or not at all (libzip writes beside it and renames).
    [[nodiscard]] BackupOutcome write(const QString &file) const;
    // What `file` holds; nothing, with `error`, when it is no backup or breaks a limit.
    [[nodiscard]] std::optional<BackupContents> inspect(const QString &file, QString &error) const;
    // Whether restoring would replace the set-up file here, and which vocabularies by name.
    [[nodiscard]] bool wouldReplaceSettings(const BackupContents &contents) const;
    [[nodiscard]] QStringList wouldReplace(const BackupContents &contents) const;
    // Brings the backup back: on failure every vocabulary and the set-up file are as they were.
    [[nodiscard]] BackupOutcome restore(const QString &file, const RestoreChoice &choice) const;

    static constexpr const char *format = "orvanel-backup";

private:
    const VocabularyStore &_store;
    QString _setupFile;
    QString _builtinRoot;
    BackupLimits _limits;
};

} // namespace orvanel
