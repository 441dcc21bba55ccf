#pragma once

#include "importcontrol.h"
#include "importlimits.h"
#include "importreport.h"
#include "vocabularyrecord.h"

#include <QString>

namespace orvanel {

class VocabularyStore;

struct ImportResult
{
    QString error; // empty: imported; else one line saying why nothing changed
    QString name;
    VocabularyRecord record;
    ImportReport report;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// Brings an Open Board file (.obf, or .obz whatever its extension) into the store as a vocabulary
// in the app's own catalogue form. The file is untrusted: see ZipArchive, BoundedJson and
// PictureMaker for how it is read. All or nothing: the vocabulary is made in a work folder and
// swapped into place only when complete, so a failure leaves every vocabulary as it was.
class VocabularyImporter
{
public:
    explicit VocabularyImporter(const VocabularyStore &store, ImportLimits limits = {})
        : _store(store), _limits(limits)
    {
    }

    // `name` empty: made from the file's name. `language` ("english" or "tamil") empty: the boards'.
    // Safe to run on a worker thread: it touches no widget and no state of the process.
    [[nodiscard]] ImportResult import(const QString &file, const QString &name, const QString &language,
                                      const ImportControl &control = {}) const;

    // The error of an import that `ImportControl::cancelled` stopped.
    static QString cancelledError() { return QStringLiteral("The import was cancelled; no vocabulary was changed."); }

private:
    const VocabularyStore &_store;
    ImportLimits _limits;
};

} // namespace orvanel
