#pragma once

#include "folderswap.h"
#include "importlimits.h"
#include "vocabularydraft.h"

#include <QString>

#include <optional>

namespace orvanel {

class VocabularyStore;

// Opens vocabularies into drafts and saves drafts into the store, whole, through its work folder
// and swap, so a save killed at any moment leaves the old vocabulary or the new one.
namespace draftstore {

// What tells one stored state of the vocabulary in `folder` from the next: a digest of its
// catalogue and record. Empty when it has neither.
[[nodiscard]] QString revision(const QString &folder);

// `name` empty or "builtin": the app's own vocabulary for `language`, from `builtinRoot`.
[[nodiscard]] std::optional<VocabularyDraft> open(const VocabularyStore &store, const QString &builtinRoot,
                                                  const QString &name, const QString &language,
                                                  QString &error, const ImportLimits &limits = {});

enum class Mode {
    Replace,   // the draft's own vocabulary, unless another save came between
    Overwrite, // the draft's own vocabulary, whatever came between
    New,       // a new vocabulary: a name taken is refused; pictures get ids of their own
};
struct Result
{
    enum class Status { Saved, ChangedSinceOpened, Failed };
    Status status = Status::Failed;
    QString error;    // one line
    QString revision; // Saved: the stored vocabulary's new one
};

// Writes `draft` as the vocabulary `name` with `record` (its counts made right).
[[nodiscard]] Result save(const VocabularyStore &store, const VocabularyDraft &draft, const QString &name,
                          Mode mode, VocabularyRecord record, const ImportLimits &limits = {},
                          const SwapSteps &steps = {});

// The picture in `file` decoded within `limits` and stored as PNG; empty, with `why`.
[[nodiscard]] QByteArray pictureFromFile(const QString &file, const ImportLimits &limits, QString &why);
// The plain card with `label`, as imports draw it, as PNG.
[[nodiscard]] QByteArray card(const QString &label, const ImportLimits &limits);

} // namespace draftstore
} // namespace orvanel
