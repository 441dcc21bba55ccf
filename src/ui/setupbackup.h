#pragma once

#include "setup.h"
#include "vocabularyservice.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvanel {

// The Backup part of the set-up window: "Back up everything…" writes the set-up and every personal
// vocabulary into one file; "Restore…" lists what such a file holds, asks which of the things
// already here it may replace, and brings it back, all or nothing.
class SetupBackup final : public QGroupBox
{
    Q_OBJECT
public:
    // What the caregiver chose to replace: the set-up, and vocabularies by name. None: cancelled.
    struct Choice
    {
        bool settings = false;
        QStringList vocabularies;
    };
    using Ask = std::function<std::optional<Choice>(const VocabularyService::BackupPlan &)>;

    explicit SetupBackup(VocabularyService &vocabularies, QWidget *parent = nullptr);

    // What the buttons do once their file dialog has given a file.
    void backUp(const QString &file);
    void restore(const QString &file);
    // Replaces the question asked before a restore (tests answer it themselves).
    void setAsk(Ask ask) { _ask = std::move(ask); }
    [[nodiscard]] QString report() const;

signals:
    // A restore brought a set-up back: it is in the file and is now the one in use.
    void setupRestored(const orvanel::Setup &setup);
    // A restore brought vocabularies in.
    void vocabulariesRestored();

private:
    std::optional<Choice> _askWithDialog(const VocabularyService::BackupPlan &plan);
    void _show(const QString &text, bool ok);

    VocabularyService &_vocabularies;
    Ask _ask;
    QLabel *_report;
};

} // namespace orvanel
