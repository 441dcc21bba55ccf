#pragma once

#include "appcontext.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvanel {

class CaregiverLockTries;
class CueGuide;
class MessageModel;
class Navigator;
class PictureCache;
class PinDialog;
class SetupWindow;
class SwitchInput;
class TextToSpeech;

// The root of the user interface: the window, its navigation stack with the route table, and
// the initial route.
class QuilletApp final : public QWidget
{
    Q_OBJECT
public:
    explicit QuilletApp(const AppContext &app, QWidget *parent = nullptr);
    ~QuilletApp() override;

    [[nodiscard]] Navigator &navigator() const { return *_navigator; }

    // Opens the caregiver's set-up window (Ctrl+,), or brings it up if it is open. The scan
    // pauses while it is open. Save applies the switch timing at once; the start language and
    // page size wait for the next start, and a vocabulary chosen for the boards waits until no
    // board is open. None without a set-up file. With the caregiver lock on, the PIN is asked first
    // (the scan pauses for that too) and none is returned: `whenOpen` gets the window once it is
    // open, at once or after the right PIN.
    SetupWindow *openSetup(std::function<void(SetupWindow &)> whenOpen = {});
    // The dialog asking for the PIN, while it is open.
    [[nodiscard]] PinDialog *pinDialog() const;
    [[nodiscard]] SetupWindow *setupWindow() const;
    [[nodiscard]] CueGuide *cues() const { return _cues; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _saved(const Setup &setup);
    SetupWindow *_openSetupWindow();
    void _askPin(std::function<void(SetupWindow &)> whenOpen);
    [[nodiscard]] bool _boardOpen() const;
    void _followVocabularies();
    // Speaks for the message bar, on a handle of its own made at its first word.
    void _sayMessage(const QString &text, std::function<void()> taken);

    const AppContext &_app;
    std::unique_ptr<PictureCache> _pictures;
    Navigator *_navigator;
    MessageModel *_message;
    std::shared_ptr<TextToSpeech> _messageSpeech;
    SwitchInput *_switches;
    // Auditory scanning; none when the app has no cue voice.
    CueGuide *_cues = nullptr;
    QPointer<SetupWindow> _setupWindow;
    QPointer<PinDialog> _pinDialog;
    std::function<void(SetupWindow &)> _whenUnlocked;
    // The wrong PINs of this run, kept while the dialog is closed.
    std::unique_ptr<CaregiverLockTries> _lockTries;
    bool _shownOnce = false;
    // The vocabularies (English, Tamil) chosen at the last Save, until no board is open: a board
    // shows one vocabulary from opening to closing.
    std::optional<std::pair<QString, QString>> _chosenVocabularies;
    // The vocabulary the kept pictures came from: the symbols of every vocabulary share their
    // paths, so the cache is emptied when another one takes over.
    QString _picturesFrom;
};

} // namespace orvanel
