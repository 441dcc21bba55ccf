#pragma once

#include "vocabularyservice.h"
#include "vocabularystore.h"

namespace orvanel {

// The personal vocabularies kept in a VocabularyStore, imported and exported with the app's own
// importer and exporter.
class StoreVocabularyService final : public VocabularyService
{
public:
    // `builtinRoot`: the app's bundle folder, for exporting the built-in vocabulary.
    // `setupFile`: the set-up file a backup holds and a restore writes.
    StoreVocabularyService(QString root, QString builtinRoot, QString setupFile = {})
        : _store(std::move(root)), _builtinRoot(std::move(builtinRoot)), _setupFile(std::move(setupFile))
    {
    }

    [[nodiscard]] QList<Listing> list() const override;
    [[nodiscard]] QString replacedBy(const QString &file) const override;
    [[nodiscard]] Outcome importFile(const QString &file, const QString &language,
                                     const ImportControl &control) override;
    [[nodiscard]] Outcome remove(const QString &name) override;
    [[nodiscard]] Outcome exportFile(const QString &name, const QString &language,
                                     const QString &file) override;
    [[nodiscard]] Outcome backUp(const QString &file) override;
    [[nodiscard]] BackupPlan inspectBackup(const QString &file) const override;
    [[nodiscard]] Outcome restore(const QString &file, bool replaceSettings, const QStringList &replace,
                                  std::optional<Setup> &setup) override;
    [[nodiscard]] Outcome copy(const QString &from, const QString &language, const QString &name) override;
    [[nodiscard]] std::optional<VocabularyDraft> open(const QString &name, QString &error) override;
    [[nodiscard]] Saved save(const VocabularyDraft &draft, bool overwrite) override;
    [[nodiscard]] QByteArray pictureFromFile(const QString &file, QString &why) const override;
    [[nodiscard]] QByteArray card(const QString &label) const override;

private:
    VocabularyStore _store;
    QString _builtinRoot;
    QString _setupFile;
};

} // namespace orvanel
