#include "storevocabularyservice.h"

#include "backup.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"

#include <QFileInfo>
#include <QLocale>

namespace orvanel {

QList<VocabularyService::Listing> StoreVocabularyService::list() const
{
    QList<Listing> out;
    for (const VocabularyStore::Entry &e : _store.list()) {
        const QString size = QLocale::c().formattedDataSize(e.bytes, 1, QLocale::DataSizeTraditionalFormat);
        if (e.record)
            out.append({e.name,
                        QStringLiteral("%1: %2, %3 categories, %4 symbols, %5, from %6")
                            .arg(e.name, e.record->language)
                            .arg(e.record->categories)
                            .arg(e.record->symbols)
                            .arg(size, e.record->source),
                        e.record->language});
        else
            out.append(
                {e.name, QStringLiteral("%1: no record of where it came from, %2").arg(e.name, size), {}});
    }
    return out;
}

QString StoreVocabularyService::replacedBy(const QString &file) const
{
    return _store.storedName(vocabulary::nameFromFile(file));
}

VocabularyService::Outcome StoreVocabularyService::importFile(const QString &file, const QString &language,
                                                              const ImportControl &control)
{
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
    if (!contents)
        return {QStringLiteral("%1 cannot be restored: %2").arg(QFileInfo(file).fileName(), error),
                false,
                {},
                false,
                {}};
    BackupPlan plan{
        {}, contents->settings, {}, backup.wouldReplaceSettings(*contents), backup.wouldReplace(*contents)};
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
    setup = outcome.setup;
    return {
        true,
        {},
        QStringLiteral("Restored from %1:\n%2").arg(QFileInfo(file).fileName(), outcome.lines.join(u'\n'))};
}

} // namespace orvanel
