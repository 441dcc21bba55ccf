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
    StoreVocabularyService(QString root, QString builtinRoot) : _store(std::move(root)), _builtinRoot(std::move(builtinRoot)) {}

    [[nodiscard]] QList<Listing> list() const override;
    [[nodiscard]] QString replacedBy(const QString &file) const override;
    [[nodiscard]] Outcome importFile(const QString &file, const QString &language,
                                     const ImportControl &control) override;
    [[nodiscard]] Outcome remove(const QString &name) override;
    [[nodiscard]] Outcome exportFile(const QString &name, const QString &language, const QString &file) override;

private:
    VocabularyStore _store;
    QString _builtinRoot;
};

} // namespace orvanel
