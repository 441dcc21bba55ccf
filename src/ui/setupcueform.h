#pragma once

#include "cueoptions.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orvanel {

class CueVoice;

// The part of the set-up window for auditory scanning: whether each position is named as it
// lights, how the cue voice sounds and where it goes, whether the highlight waits for it, and a
// Try it that says a sample cue and then a sample word in the person's own voice.
class SetupCueForm final : public QWidget
{
    Q_OBJECT
public:
    explicit SetupCueForm(QWidget *parent = nullptr);
    ~SetupCueForm() override;

    void setOptions(const CueOptions &options);
    [[nodiscard]] CueOptions options() const;

    // The cue voice to list voices and outputs from and to try; `sayWord` says the sample word in
    // the person's voice; `localeTag` is the content's language. Without it nothing can be tried
    // or listed (the part says so), but the options can still be set.
    void setVoice(CueVoice *voice, std::function<void()> sayWord, const QString &localeTag);
    // What Try it does.
    void tryIt();

private:
    void _listVoices(const QStringList &voices);
    void _listOutputs(const QList<std::pair<QString, QString>> &outputs);
    void _followEnabled();

    QCheckBox *_enabled;
    QComboBox *_voice;
    QDoubleSpinBox *_rate;
    QSpinBox *_volume;
    QComboBox *_output;
    QCheckBox *_wait;
    QPushButton *_try;
    QLabel *_tryStatus;
    CueVoice *_cueVoice = nullptr;
    std::function<void()> _sayWord;
    QString _localeTag = QStringLiteral("en-US");
    // Answers of the voice come to it; it goes with the part.
    std::unique_ptr<QObject> _answers;
    bool _trying = false;
};

} // namespace orvanel
