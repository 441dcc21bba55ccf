/*
 * Copies a Setup into the controls with setSetup() and back out with writeTo(). The time boxes
 * show fewer digits than a Setup can hold, so _show() remembers both the exact time and what the
 * box made of it, and _value() returns the exact time for as long as the box still reads the same.
 * Changes to the scanning and switch controls are passed on as timingChanged; the start language
 * and page size are not timing and stay silent.
 */
#include "setuptimingform.h"

#include "setupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvanel {

using ms = std::chrono::milliseconds;

namespace {

// Takes the limit in milliseconds and gives a box in seconds, so 2000 ms becomes 2.0. The lower
// limit is 0 unless the caller raises it. Decimals come before the range because QDoubleSpinBox
// rounds its limits to the decimals in force.
QDoubleSpinBox *secondsBox(const QString &name, ms max, double step, int decimals, const QString &description)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setRange(0.0, max.count() / 1000.0);
    box->setSuffix(QStringLiteral(" s"));
    box->setAccessibleDescription(description);
    return box;
}

// Rounds instead of cutting: 0.35 has no exact binary form, and a product just under 350 must
// still give 350 ms.
ms toMs(const QDoubleSpinBox *box) { return ms{qRound64(box->value() * 1000.0)}; }
double toSeconds(ms value) { return value.count() / 1000.0; }

} // namespace

SetupTimingForm::SetupTimingForm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *scan = new QGroupBox(QStringLiteral("Scanning"));
    auto *scanForm = new QFormLayout(scan);
    _period = secondsBox(QStringLiteral("scanPeriod"), AccessTiming::scanPeriodMax, 0.1, 1,
                         QStringLiteral("How long each position stays lit, 0.5 to 10 seconds"));
    // The one time box that may not go down to zero.
    _period->setMinimum(toSeconds(AccessTiming::scanPeriodMin));
    setupform::addRow(scanForm, QStringLiteral("Time each position stays &lit:"), _period);
    _firstDelay = secondsBox(QStringLiteral("firstPositionDelay"), AccessTiming::firstPositionDelayMax, 0.1, 1,
                             QStringLiteral("Extra time the first position of each round stays lit, 0 to 5 seconds"));
    setupform::addRow(scanForm, QStringLiteral("Extra time on the &first position:"), _firstDelay);
    _stepScanning = new QCheckBox(QStringLiteral("&Two switches: one moves the highlight, the other selects"));
    _stepScanning->setObjectName(QStringLiteral("stepScanning"));
    _stepScanning->setAccessibleName(QStringLiteral("Two switches: one moves the highlight, the other selects"));
    _stepScanning->setAccessibleDescription(
        QStringLiteral("Switch 1 is Space, the key 1 or the right mouse button; switch 2 is Enter, the key 2 or a click. "
                       "No timer moves the highlight."));
    scanForm->addRow(_stepScanning);
    _pattern = new QComboBox;
    _pattern->setObjectName(QStringLiteral("scanPattern"));
    // Each entry carries its ScanPattern as an int, which setSetup() searches for and writeTo()
    // casts back. Linear has to stay first all the same: index 0 is the fallback for an unknown
    // pattern and the test for disabling the rounds box.
    _pattern->addItem(QStringLiteral("One position at a time"), int(ScanPattern::Linear));
    _pattern->addItem(QStringLiteral("Rows, then the cards of the chosen row"), int(ScanPattern::Rows));
    _pattern->addItem(QStringLiteral("Columns, then the cards of the chosen column"),
                      int(ScanPattern::Columns));
    _pattern->setAccessibleDescription(QStringLiteral(
        "On the category and symbol boards: whole rows (or columns) are lit; a press enters the "
        "lit one and its cards are lit one by one. Other screens always go one at a time."));
    setupform::addRow(scanForm, QStringLiteral("How the hi&ghlight moves:"), _pattern);
    _rowRounds = new QSpinBox;
    _rowRounds->setObjectName(QStringLiteral("rowRounds"));
    _rowRounds->setRange(AccessTiming::roundsInGroupMin, AccessTiming::roundsInGroupMax);
    _rowRounds->setAccessibleDescription(QStringLiteral(
        "How many times the cards of an entered row go round with no press before the rows are "
        "lit again, 1 to 5"));
    setupform::addRow(scanForm, QStringLiteral("Rounds in a row &before going back to the rows:"),
                      _rowRounds);
    _atOnce = new QCheckBox(QStringLiteral("Light the first position at on&ce"));
    _atOnce->setObjectName(QStringLiteral("firstPositionAtOnce"));
    _atOnce->setAccessibleName(QStringLiteral("Light the first position at once"));
    _atOnce->setAccessibleDescription(QStringLiteral(
        "When a scan starts or starts over (a new screen, a page turn, an entered row), its first "
        "position is lit at once instead of one period later."));
    scanForm->addRow(_atOnce);
    layout->addWidget(scan);

    auto *press = new QGroupBox(QStringLiteral("Switch presses"));
    auto *pressForm = new QFormLayout(press);
    _acceptance = secondsBox(QStringLiteral("acceptanceTime"), AccessTiming::acceptanceTimeMax, 0.05, 2,
                             QStringLiteral("A press counts only when the switch stays down this long, 0 to 2 seconds"));
    setupform::addRow(pressForm, QStringLiteral("&Hold time before a press counts:"), _acceptance);
    // No data here: index 1 means acting on release, both in setSetup() and in writeTo().
    _activateOn = new QComboBox;
    _activateOn->setObjectName(QStringLiteral("activateOn"));
    _activateOn->addItem(QStringLiteral("When the switch is pressed"));
    _activateOn->addItem(QStringLiteral("When the switch is let go"));
    setupform::addRow(pressForm, QStringLiteral("&Act:"), _activateOn);
    _ignore = secondsBox(QStringLiteral("ignoreTime"), AccessTiming::ignoreAfterActivationMax, 0.05, 2,
                         QStringLiteral("Presses this soon after one that counted do nothing, 0 to 3 seconds"));
    setupform::addRow(pressForm, QStringLiteral("&Ignore presses after one that counted for:"), _ignore);
    layout->addWidget(press);

    auto *start = new QGroupBox(QStringLiteral("When Orvanel starts"));
    auto *startForm = new QFormLayout(start);
    _language = new QComboBox;
    _language->setObjectName(QStringLiteral("language"));
    // The second argument is what goes into the Setup; the first is only the label and can be
    // reworded freely.
    _language->addItem(QStringLiteral("English"), QStringLiteral("english"));
    _language->addItem(QStringLiteral("Tamil"), QStringLiteral("tamil"));
    setupform::addRow(startForm, QStringLiteral("&Language:"), _language);
    _perPage = new QComboBox;
    _perPage->setObjectName(QStringLiteral("symbolsPerPage"));
    // The number is stored as data too, so reading it back does not depend on the label. A size
    // not listed here is shown as the first entry, 4.
    for (int n : {4, 9, 16})
        _perPage->addItem(QString::number(n), n);
    setupform::addRow(startForm, QStringLiteral("Symbols &per page:"), _perPage);
    layout->addWidget(start);

    // A control added to the two timing groups needs its own connection here, or its changes go
    // unannounced.
    for (QDoubleSpinBox *box : {_period, _firstDelay, _acceptance, _ignore})
        connect(box, &QDoubleSpinBox::valueChanged, this, &SetupTimingForm::timingChanged);
    connect(_activateOn, &QComboBox::currentIndexChanged, this, &SetupTimingForm::timingChanged);
    connect(_stepScanning, &QCheckBox::toggled, this, &SetupTimingForm::timingChanged);
    connect(_pattern, &QComboBox::currentIndexChanged, this, &SetupTimingForm::timingChanged);
    connect(_rowRounds, &QSpinBox::valueChanged, this, &SetupTimingForm::timingChanged);
    connect(_atOnce, &QCheckBox::toggled, this, &SetupTimingForm::timingChanged);
    // The rounds count only where rows are lit.
    const auto followPattern = [this] { _rowRounds->setEnabled(_pattern->currentIndex() != 0); };
    connect(_pattern, &QComboBox::currentIndexChanged, this, followPattern);
    // The entries were added before the connection was made, so the rounds box is set once by
    // hand.
    followPattern();
}

// The box is read back after setValue() because it rounds. With one decimal, 1234 ms is shown as
// 1.2, and the pair kept is 1.2 and 1234 ms.
void SetupTimingForm::_show(QDoubleSpinBox *box, ms value)
{
    box->setValue(toSeconds(value));
    _shown.insert(box, {box->value(), value});
}

// Comparing doubles with == works here because both sides were rounded by the same box. After 1234
// ms was shown as 1.2, an untouched box gives 1234 ms; moved to 1.3 it gives `fromBox`, 1300 ms;
// moved back to 1.2 it gives 1234 ms again. A box that was never filled through _show() also gives
// `fromBox`.
SetupTimingForm::ms SetupTimingForm::_value(const QDoubleSpinBox *box, ms fromBox) const
{
    const auto shown = _shown.constFind(box);
    return shown != _shown.cend() && shown->first == box->value() ? shown->second : fromBox;
}

// Each control whose value really changes emits its signal, so one call can send timingChanged
// several times, the first ones while later controls still hold old values.
void SetupTimingForm::setSetup(const Setup &setup)
{
    _show(_period, setup.timing.scanPeriod);
    _show(_firstDelay, setup.timing.firstPositionDelay);
    _stepScanning->setChecked(setup.timing.stepScanning);
    // findData() gives -1 for a value that is not listed; qMax turns that into the first entry, so
    // the box is never left blank. The language and page size below do the same.
    _pattern->setCurrentIndex(qMax(0, _pattern->findData(int(setup.timing.pattern))));
    _rowRounds->setValue(setup.timing.roundsInGroup);
    _atOnce->setChecked(setup.timing.firstPositionAtOnce);
    _show(_acceptance, setup.timing.acceptanceTime);
    _activateOn->setCurrentIndex(setup.timing.activateOnRelease ? 1 : 0);
    _show(_ignore, setup.timing.ignoreAfterActivation);
    _language->setCurrentIndex(qMax(0, _language->findData(setup.language)));
    _perPage->setCurrentIndex(qMax(0, _perPage->findData(setup.iconsPerPage)));
}

// Assigns only what this form shows; the rest of `setup` keeps what the caller put there.
void SetupTimingForm::writeTo(Setup &setup) const
{
    // The period moves in tenths of a second.
    setup.timing.scanPeriod = _value(_period, ms{qRound64(_period->value() * 10.0) * 100});
    setup.timing.firstPositionDelay = _value(_firstDelay, toMs(_firstDelay));
    setup.timing.stepScanning = _stepScanning->isChecked();
    // Reads the data stored with the entry, not its position.
    setup.timing.pattern = ScanPattern(_pattern->currentData().toInt());
    setup.timing.roundsInGroup = _rowRounds->value();
    setup.timing.firstPositionAtOnce = _atOnce->isChecked();
    setup.timing.acceptanceTime = _value(_acceptance, toMs(_acceptance));
    setup.timing.activateOnRelease = _activateOn->currentIndex() == 1;
    setup.timing.ignoreAfterActivation = _value(_ignore, toMs(_ignore));
    setup.language = _language->currentData().toString();
    setup.iconsPerPage = _perPage->currentData().toInt();
}

} // namespace orvanel
