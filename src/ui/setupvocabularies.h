#pragma once

#include "vocabularyservice.h"

#include <QGroupBox>

#include <atomic>
#include <functional>
#include <thread>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace orvanel {

class Clock;
class Console;
class SetupImportOffer;
class TextToSpeechFactory;

// The Vocabulary part of the set-up window: the personal vocabularies with Import…, Remove and
// Export…, the choice of one per language, the offer of a board file the app was opened with, and
// the report of the last of these.
//
// Imports and exports run on a thread of their own, so the person's board goes on being drawn;
// the part shows how far they are, and an import can be cancelled, which changes no vocabulary.
class SetupVocabularies final : public QGroupBox
{
    Q_OBJECT
public:
    // `english`, `tamil`: the saved choices (empty: built-in). `startLanguage` tells the language
    // the built-in vocabulary is exported in.
    SetupVocabularies(VocabularyService &vocabularies, const QString &english, const QString &tamil,
                      std::function<QString()> startLanguage, QWidget *parent = nullptr);
    // Cancels an import under way and waits for it (or for an export) to end.
    ~SetupVocabularies() override;

    // The vocabulary chosen for "english" or "tamil"; empty: the built-in one.
    [[nodiscard]] QString choice(const QString &language) const;
    // The choices were saved: they are now the ones in use.
    void saved();
    // The vocabularies the boards open now show, where they are not the saved ones (a board opened
    // before the last Save shows its vocabulary until it is closed): in use all the same.
    void setShownNow(const QString &english, const QString &tamil);

    // Lists the vocabularies again (a restore brought some in).
    void refresh() { _refresh(); }
    // Imports `file`; when that would replace a vocabulary, asks first.
    void importVocabulary(const QString &file);
    void exportVocabulary(const QString &file);
    // What the vocabulary editor needs: the clock, where its faults are said, and the speech its
    // Try it speaks with (none: no Try it).
    void setEditing(Clock &clock, Console *console, TextToSpeechFactory *speech);
    // Makes a personal copy of the selected vocabulary (the built-in one in the language the
    // boards start in) named `name`; a name taken is refused.
    void copyVocabulary(const QString &name);
    // Opens the editor on the selected personal vocabulary; none for the built-in one.
    void editVocabulary();

    // See SetupWindow::offerImport.
    [[nodiscard]] QString offerImport(const QString &file);
    // The file name Export… suggests for the selected vocabulary: what it holds, in which language.
    [[nodiscard]] QString exportName() const;

    [[nodiscard]] bool working() const { return _worker.joinable(); }
    // Waits for the import or export under way to end and shows its outcome.
    void finishWork();
    // Cancels an import under way, then waits as finishWork() does.
    void stopWork();

signals:
    void workingChanged(bool working);

private:
    void _refresh();
    void _askCopyName();
    void _remove();
    void _report(const QString &text, bool ok);
    void _import(const QString &file);
    void _start(const QString &doing, bool cancellable, std::function<VocabularyService::Outcome()> work,
                std::function<void(const VocabularyService::Outcome &)> done);
    void _ended(int job);
    void _showProgress();
    // The languages (as shown to the caregiver) `name` is chosen, saved or shown for.
    [[nodiscard]] QStringList _usesOf(const QString &name) const;

    VocabularyService &_vocabularies;
    std::function<QString()> _startLanguage;
    // The choices as saved: a vocabulary in use cannot be removed.
    QString _savedEnglish;
    QString _savedTamil;
    QString _shownEnglish;
    QString _shownTamil;
    SetupImportOffer *_offer;
    QListWidget *_list;
    QComboBox *_useForEnglish;
    QComboBox *_useForTamil;
    QList<QPushButton *> _actions;
    QPushButton *_removeButton;
    QPushButton *_editButton;
    Clock *_clock = nullptr;
    Console *_console = nullptr;
    TextToSpeechFactory *_speech = nullptr;
    QWidget *_working;
    QLabel *_doing;
    QProgressBar *_progress;
    QPushButton *_cancel;
    QLabel *_reportText;
    QScrollArea *_reportArea;

    // The work under way: written by its thread, read once it has been joined (or, for the
    // progress, through the atomics).
    std::thread _worker;
    int _job = 0;
    std::atomic<bool> _cancelled{false};
    std::atomic<int> _done{0};
    std::atomic<int> _total{0};
    std::atomic<bool> _progressPosted{false};
    VocabularyService::Outcome _outcome;
    std::function<void(const VocabularyService::Outcome &)> _whenDone;
};

} // namespace orvanel
