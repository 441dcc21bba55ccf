/*
 * Answers requests about stored vocabularies by handing each one to the store, the importer, the
 * exporter, the backup or the draft functions, then turning the outcome into text for a person.
 * The store, the setup file's path and the built-in root are the state the methods share; the
 * helpers that use them are built afresh for each call. Editing runs from open to save through a
 * draft the caller holds in between, and copying does both steps in one call. Failures come back
 * as values with their reason, so a caller checks the outcome before using the rest.
 */
#include "storevocabularyservice.h"

#include "backup.h"
#include "draftstore.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"

#include <QFileInfo>
#include <QLocale>

namespace orvanel {

QList<VocabularyService::Listing> StoreVocabularyService::list() const
{
    QList<Listing> out;
    for (const VocabularyStore::Entry &e : _store.list()) {
        // The C locale keeps the figure the same whatever the system's language, and the
        // traditional format counts in 1024s: 1536 bytes reads as "1.5 kB".
        const QString size = QLocale::c().formattedDataSize(e.bytes, 1, QLocale::DataSizeTraditionalFormat);
        // A vocabulary without a record is still listed, with its language left empty, so it can
        // be seen and removed.
        if (e.record)
            out.append({e.name, QStringLiteral("%1: %2, %3 categories, %4 symbols, %5, from %6")
                                    .arg(e.name, e.record->language)
                                    .arg(e.record->categories)
                                    .arg(e.record->symbols)
                                    .arg(size, e.record->source),
                        e.record->language});
        else
            out.append({e.name, QStringLiteral("%1: no record of where it came from, %2").arg(e.name, size), {}});
    }
    return out;
}

QString StoreVocabularyService::replacedBy(const QString &file) const
{
    // The name is worked out from the file's name alone; the file is not opened here, so this can
    // be asked before an import begins.
    return _store.storedName(vocabulary::nameFromFile(file));
}

VocabularyService::Outcome StoreVocabularyService::importFile(const QString &file, const QString &language,
                                                              const ImportControl &control)
{
    // No name is asked for here, so the one to show or use afterwards is result.name. The report
    // goes into the text on failure too, below the error.
    const ImportResult result = VocabularyImporter(_store).import(file, {}, language, control);
    if (!result.ok())
        return {false, result.name, result.error + u'\n' + result.report.toText()};
    return {true, result.name,
            QStringLiteral("Imported \"%1\" (%2) from %3.\n%4")
                .arg(result.name, result.record.language, result.record.source, result.report.toText())};
}

VocabularyService::Outcome StoreVocabularyService::remove(const QString &name)
{
    QString error;
    if (!_store.remove(name, error))
        return {false, name, error};
    return {true, name, QStringLiteral("Removed \"%1\".").arg(name)};
}

VocabularyService::Outcome StoreVocabularyService::exportFile(const QString &name, const QString &language,
                                                              const QString &file)
{
    const ExportResult result = VocabularyExporter(_builtinRoot, _store).write(name, language, file);
    if (!result.ok())
        return {false, result.vocabulary, result.error};
    QString text = QStringLiteral("Exported \"%1\" to %2: %3 categories, %4 symbols, %5 pictures.")
                       .arg(result.vocabulary, QFileInfo(file).fileName())
                       .arg(result.categories)
                       .arg(result.symbols)
                       .arg(result.pictures);
    // Symbols without a picture do not make the export fail; they are only counted in the message.
    if (result.withoutPicture > 0)
        text += QStringLiteral(" %1 symbols had no picture.").arg(result.withoutPicture);
    return {true, result.vocabulary, text};
}

VocabularyService::Outcome StoreVocabularyService::backUp(const QString &file)
{
    const BackupOutcome outcome = Backup(_store, _setupFile, _builtinRoot).write(file);
    if (!outcome.ok())
        return {false, {}, outcome.error};
    return {
        true,
        {},
        QStringLiteral("Backed up to %1:\n%2").arg(QFileInfo(file).fileName(), outcome.lines.join(u'\n'))};
}

VocabularyService::BackupPlan StoreVocabularyService::inspectBackup(const QString &file) const
{
    const Backup backup(_store, _setupFile, _builtinRoot);
    QString error;
    const auto contents = backup.inspect(file, error);
    // A backup that cannot be read gives a plan with only the first field, the reason, filled in.
    // A usable plan leaves that field empty, which is how the two are told apart.
    if (!contents)
        return {QStringLiteral("%1 cannot be restored: %2").arg(QFileInfo(file).fileName(), error),
                false,
                {},
                false,
                {}};
    BackupPlan plan{
        {}, contents->settings, {}, backup.wouldReplaceSettings(*contents), backup.wouldReplace(*contents)};
    // Only the names are copied out of the contents. They are the same kind of names that restore
    // takes in its replace list.
    for (const auto &v : contents->vocabularies)
        plan.vocabularies.append(v.name);
    return plan;
}

VocabularyService::Outcome StoreVocabularyService::restore(const QString &file, bool replaceSettings,
                                                           const QStringList &replace,
                                                           std::optional<Setup> &setup)
{
    const BackupOutcome outcome =
        Backup(_store, _setupFile, _builtinRoot).restore(file, {replaceSettings, replace});
    if (!outcome.ok())
        return {false, {}, outcome.error};
    // Reached only after success: when the restore fails, the caller's setup keeps the value it
    // had.
    setup = outcome.setup;
    return {
        true,
        {},
        QStringLiteral("Restored from %1:\n%2").arg(QFileInfo(file).fileName(), outcome.lines.join(u'\n'))};
}

VocabularyService::Outcome StoreVocabularyService::copy(const QString &from, const QString &language,
                                                        const QString &name)
{
    QString error;
    // The source is read into a draft and stored from there under the new name, so the vocabulary
    // copied from is not written to.
    const auto draft = draftstore::open(_store, _builtinRoot, from, language, error);
    if (!draft)
        return {false, name, QStringLiteral("Nothing was copied: %1.").arg(error)};
    // An empty name marks a draft of the built-in vocabulary; save below relies on the same sign.
    const bool builtin = draft->name().isEmpty();
    VocabularyRecord record = draft->record();
    // The record is a copy taken from the draft, so these changes reach the new vocabulary without
    // altering the draft. For a copy of a stored vocabulary, licence, author and locale carry over
    // as they were.
    record.source = builtin ? QStringLiteral("a copy of the built-in %1 vocabulary").arg(draft->language())
                            : QStringLiteral("a copy of \"%1\"").arg(draft->name());
    record.imported = QDateTime::currentDateTimeUtc();
    if (builtin) {
        const ExportCredit credit = VocabularyExporter::builtinCredit();
        record.licence = credit.licence;
        record.author = credit.author;
        // The language "tamil" gives "ta"; every other built-in language is recorded as "en".
        record.locale =
            draft->language() == QLatin1String("tamil") ? QStringLiteral("ta") : QStringLiteral("en");
    }
    // Mode::New makes a name already taken a failure instead of replacing what is stored there,
    // and that reason ends up in the message.
    const draftstore::Result saved = draftstore::save(_store, *draft, name, draftstore::Mode::New, record);
    if (saved.status != draftstore::Result::Status::Saved)
        return {false, name, QStringLiteral("Nothing was copied: %1").arg(saved.error)};
    return {true, name,
            QStringLiteral("Made “%1”, %2: %3 categories, %4 symbols. It can now be changed with Adjust words…")
                .arg(name, record.source)
                .arg(draft->categories().size())
                .arg(draft->symbolCount())};
}

std::optional<VocabularyDraft> StoreVocabularyService::open(const QString &name, QString &error)
{
    return draftstore::open(_store, _builtinRoot, name, {}, error);
}

VocabularyService::Saved StoreVocabularyService::save(const VocabularyDraft &draft, bool overwrite)
{
    // Must come before the store is touched: draft.name() is also the name saved to, and here it
    // would be empty.
    if (draft.name().isEmpty())
        return {Saved::Result::Failed,
                QStringLiteral("The built-in vocabulary is never changed; make your own copy.")};
    // Calling first with overwrite false lets a save made in between be noticed; the caller can
    // then ask the user and call again with true to save regardless.
    const draftstore::Result result =
        draftstore::save(_store, draft, draft.name(),
                         overwrite ? draftstore::Mode::Overwrite : draftstore::Mode::Replace, draft.record());
    switch (result.status) {
    case draftstore::Result::Status::Saved:
        return {Saved::Result::Saved, QStringLiteral("Saved “%1”.").arg(draft.name())};
    case draftstore::Result::Status::ChangedSinceOpened:
        // Kept apart from Failed so the caller can offer a choice. Its text is passed on without
        // the "Nothing was saved" opening.
        return {Saved::Result::ChangedSinceOpened, result.error};
    case draftstore::Result::Status::Failed:
        // Leaves the switch for the return below it, which also gives the function a value on
        // every path.
        break;
    }
    return {Saved::Result::Failed, QStringLiteral("Nothing was saved: %1").arg(result.error)};
}

QByteArray StoreVocabularyService::pictureFromFile(const QString &file, QString &why) const
{
    // The empty braces mean default limits, the same ones save uses by leaving its limits out, so
    // a picture chosen while editing is held to the limits that apply when the draft is stored.
    return draftstore::pictureFromFile(file, {}, why);
}

QByteArray StoreVocabularyService::card(const QString &label) const
{
    return draftstore::card(label, {});
}

} // namespace orvanel
