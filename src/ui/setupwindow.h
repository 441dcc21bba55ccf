#pragma once

#include "setup.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace orvanel {

class Clock;
class Console;
class SetupCueForm;
class FrequentWords;
class SetupFile;
class SetupSentenceForm;
class SetupFrequentWords;
class SetupLock;
class SetupTimingForm;
class SetupVocabularies;
class SwitchFilter;
class TextToSpeechFactory;
class TryArea;
class VocabularyService;

// The caregiver's window: the person's switch timing and the values the app starts from, saved
// to the set-up file. A normal dialog, worked with mouse and keyboard and never scanned. Its
// "Try it" area filters presses with the timing as it stands in the window, before saving, so
// the timing can be tuned with the person at the switch.
class SetupWindow final : public QDialog
{
    Q_OBJECT
public:
    // `vocabularies` none: the window has no Vocabulary part.
    SetupWindow(const Setup &current, const SetupFile &file, Clock &clock,
                VocabularyService *vocabularies = nullptr, QWidget *parent = nullptr);
    ~SetupWindow() override;

    // The set-up as the window's controls show it.
    [[nodiscard]] Setup setup() const;
    void setSetup(const Setup &setup);

    // Writes the file; on success tells `saved` and closes, else says why and stays open.
    void save();

    // What Import… and Export… do once their file dialog has given a file. They run on a thread of
    // their own (an import asks first when it would replace a vocabulary); the result is shown in
    // the window's vocabulary report when they end.
    void importVocabulary(const QString &file);
    void exportVocabulary(const QString &file);

    // Offers, in the Vocabulary part, the import of a board file the app was opened with: its
    // name and an Import button. Nothing is imported until the caregiver presses it. When the file
    // cannot be read, or the window has no Vocabulary part, it returns the line saying so (shown
    // in the window as Import… would show it) and offers nothing.
    [[nodiscard]] QString offerImport(const QString &file);

    // The vocabularies the boards open now show, where a board opened before the last Save still
    // shows the one chosen then: they are in use, like the saved ones.
    void setVocabulariesShownNow(const QString &english, const QString &tamil);

    // What the vocabulary editor's Try it speaks with, and where its faults are said.
    void setSpeech(TextToSpeechFactory &speech, Console &console);

    // The auditory scanning part, to be given the cue voice.
    [[nodiscard]] SetupCueForm *cueForm() const { return _cues; }

    // Lists how often each symbol was chosen, `language`'s first, with a way to forget them.
    void showFrequentWords(FrequentWords &frequent, const QString &language);

    // Closing the window cancels an import under way and waits for it to end, so no vocabulary is
    // changed once the window is gone.
    void done(int result) override;

signals:
    void saved(const orvanel::Setup &setup);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _timingChanged();
    void _showVerdict(int source, int verdict);

    const SetupFile &_file;
    Clock &_clock;
    // The vocabulary chosen per language, as saved: kept when the window has no Vocabulary part.
    QString _englishVocabulary;
    QString _tamilVocabulary;
    SetupTimingForm *_form;
    SetupSentenceForm *_sentences;
    SetupCueForm *_cues;
    SetupVocabularies *_vocabularies = nullptr;
    SetupFrequentWords *_frequent;
    SetupLock *_lock;
    TryArea *_tryArea;
    QLabel *_tryResult;
    QLabel *_status;
    AccessTiming _tryTiming;
    std::unique_ptr<SwitchFilter> _tryFilter;
};

} // namespace orvanel
