#pragma once

#include "importcontrol.h"
#include "setup.h"
#include "vocabularydraft.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

// What the set-up window does with personal vocabularies: the store, the importer and the
// exporter behind one face, so the window needs no zip library (and tests can give it a store in
// a temporary folder).
//
// importFile and exportFile take long on a large board set, so the window runs them on a thread
// of their own while nothing else of the service is called; they touch no widget.
class VocabularyService
{
public:
    struct Listing
    {
        QString name;
        QString description; // source, language, size: one line
        QString language;    // "english" or "tamil"; empty when its record is missing
    };
    struct Outcome
    {
        bool ok = false;
        QString name; // of the vocabulary made, removed or written
        QString text; // the report, or why nothing changed (one line first)
    };

    virtual ~VocabularyService() = default;
    [[nodiscard]] virtual QList<Listing> list() const = 0;
    // The stored name of the vocabulary an import of `file` would replace; empty when it would
    // make a new one.
    [[nodiscard]] virtual QString replacedBy(const QString &file) const = 0;
    // `language` "english" or "tamil"; empty: the boards'. An import `control` stops changes nothing.
    [[nodiscard]] virtual Outcome importFile(const QString &file, const QString &language,
                                             const ImportControl &control) = 0;
    [[nodiscard]] virtual Outcome remove(const QString &name) = 0;
    // `name` empty or "builtin": the app's own vocabulary for `language`.
    [[nodiscard]] virtual Outcome exportFile(const QString &name, const QString &language, const QString &file) = 0;

    // What a backup holds and what of it is already here, before anything is changed.
    struct BackupPlan
    {
        QString error; // empty: a backup that can be restored
        bool settings = false;
        QStringList vocabularies;
        bool replacesSettings = false;
        QStringList replaces; // vocabularies here of the same names
    };
    // The set-up and every personal vocabulary, in one file.
    [[nodiscard]] virtual Outcome backUp(const QString &file)
    {
        (void)file;
        return {false, {}, QStringLiteral("This Orvanel cannot write backups.")};
    }
    [[nodiscard]] virtual BackupPlan inspectBackup(const QString &file) const
    {
        (void)file;
        return {QStringLiteral("This Orvanel cannot read backups."), false, {}, false, {}};
    }
    // Restores `file`, replacing of what is here only what is chosen; all or nothing. `setup` gets
    // the set-up restored, when one was.
    [[nodiscard]] virtual Outcome restore(const QString &file, bool replaceSettings,
                                          const QStringList &replace, std::optional<Setup> &setup)
    {
        (void)file, (void)replaceSettings, (void)replace, (void)setup;
        return {false, {}, QStringLiteral("This Orvanel cannot read backups.")};
    }
    // Editing. A service without a store to edit answers each with why it cannot.
    //
    // Makes a personal vocabulary `name` holding what `from` holds (empty or "builtin": the app's
    // own for `language`), pictures and all. A name already taken is refused, never replaced.
    [[nodiscard]] virtual Outcome copy(const QString &from, const QString &language, const QString &name);
    // The vocabulary `name` as it is stored now, ready to be changed; nothing, with `error`, when
    // it cannot be read.
    [[nodiscard]] virtual std::optional<VocabularyDraft> open(const QString &name, QString &error);
    struct Saved
    {
        enum class Result { Saved, ChangedSinceOpened, Failed };
        Result result = Result::Failed;
        QString text; // what was saved, or why not
        [[nodiscard]] bool ok() const { return result == Result::Saved; }
    };
    // Puts `draft` in the place of its vocabulary, whole, or changes nothing. Unless `overwrite`,
    // a vocabulary saved (or imported, or removed) by someone else since the draft was opened is
    // left as it is: ChangedSinceOpened.
    [[nodiscard]] virtual Saved save(const VocabularyDraft &draft, bool overwrite);
    // The picture in `file` as the vocabulary keeps it (PNG), read as imports read pictures;
    // empty, with `why` (one line), when it cannot be.
    [[nodiscard]] virtual QByteArray pictureFromFile(const QString &file, QString &why) const;
    // The plain card with `label` that stands for a symbol without a picture (PNG).
    [[nodiscard]] virtual QByteArray card(const QString &label) const;
};

inline VocabularyService::Outcome VocabularyService::copy(const QString &, const QString &,
                                                          const QString &name)
{
    return {false, name, QStringLiteral("Vocabularies cannot be copied here.")};
}
inline std::optional<VocabularyDraft> VocabularyService::open(const QString &, QString &error)
{
    error = QStringLiteral("Vocabularies cannot be edited here.");
    return std::nullopt;
}
inline VocabularyService::Saved VocabularyService::save(const VocabularyDraft &, bool)
{
    return {Saved::Result::Failed, QStringLiteral("Vocabularies cannot be edited here.")};
}
inline QByteArray VocabularyService::pictureFromFile(const QString &, QString &why) const
{
    why = QStringLiteral("Pictures cannot be read here.");
    return {};
}
inline QByteArray VocabularyService::card(const QString &) const
{
    return {};
}

} // namespace orvanel
