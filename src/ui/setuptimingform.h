#pragma once

#include "setup.h"

#include <QHash>
#include <QWidget>

#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace orvanel {

// The part of the set-up window that holds the person's switch timing and the values the app
// starts from: scanning, switch presses, and the start language and page size.
class SetupTimingForm final : public QWidget
{
    Q_OBJECT
public:
    explicit SetupTimingForm(QWidget *parent = nullptr);

    // Shows the timing and start values of `setup`.
    void setSetup(const Setup &setup);
    // Puts the timing and start values as the controls show them into `setup`.
    void writeTo(Setup &setup) const;

signals:
    void timingChanged();

private:
    using ms = std::chrono::milliseconds;
    void _show(QDoubleSpinBox *box, ms value);
    [[nodiscard]] ms _value(const QDoubleSpinBox *box, ms fromBox) const;

    // What each time box was given and showed of it: the file keeps finer steps than a box shows,
    // and a value the caregiver leaves alone must be saved as it was, not as the box rounded it.
    QHash<const QDoubleSpinBox *, std::pair<double, ms>> _shown;
    QDoubleSpinBox *_period;
    QDoubleSpinBox *_firstDelay;
    QCheckBox *_stepScanning;
    QComboBox *_pattern;
    QSpinBox *_rowRounds;
    QCheckBox *_atOnce;
    QDoubleSpinBox *_acceptance;
    QComboBox *_activateOn;
    QDoubleSpinBox *_ignore;
    QComboBox *_language;
    QComboBox *_perPage;
};

} // namespace orvanel
