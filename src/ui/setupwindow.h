#pragma once

#include "setup.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace orvanel {

class Clock;
class SetupFile;
class SwitchFilter;
class TryArea;

// The caregiver's window: the person's switch timing and the values the app starts from, saved
// to the set-up file. A normal dialog, worked with mouse and keyboard and never scanned. Its
// "Try it" area filters presses with the timing as it stands in the window, before saving, so
// the timing can be tuned with the person at the switch.
class SetupWindow final : public QDialog
{
    Q_OBJECT
public:
    SetupWindow(const Setup &current, const SetupFile &file, Clock &clock, QWidget *parent = nullptr);
    ~SetupWindow() override;

    // The set-up as the window's controls show it.
    [[nodiscard]] Setup setup() const;
    void setSetup(const Setup &setup);

    // Writes the file; on success tells `saved` and closes, else says why and stays open.
    void save();

signals:
    void saved(const orvanel::Setup &setup);

private:
    void _timingChanged();
    void _showVerdict(int source, int verdict);

    const SetupFile &_file;
    // The vocabulary chosen per language: not on this window's controls, kept as it was when saved.
    QString _englishVocabulary;
    QString _tamilVocabulary;
    QDoubleSpinBox *_period;
    QDoubleSpinBox *_firstDelay;
    QCheckBox *_stepScanning;
    QDoubleSpinBox *_acceptance;
    QComboBox *_activateOn;
    QDoubleSpinBox *_ignore;
    QComboBox *_language;
    QComboBox *_perPage;
    TryArea *_tryArea;
    QLabel *_tryResult;
    QLabel *_status;
    AccessTiming _tryTiming;
    std::unique_ptr<SwitchFilter> _tryFilter;
};

} // namespace orvanel
