#include "setupwindow.h"

#include "setupfile.h"
#include "switchfilter.h"
#include "tryarea.h"
#include "vocabularyrecord.h"
#include "vocabularyservice.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanel {

namespace {

using ms = std::chrono::milliseconds;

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

ms toMs(const QDoubleSpinBox *box) { return ms{qRound64(box->value() * 1000.0)}; }
double toSeconds(ms value) { return value.count() / 1000.0; }

// Adds a labelled row; the label names the control for screen readers too.
void addRow(QFormLayout *form, const QString &label, QWidget *control)
{
    auto *text = new QLabel(label);
    text->setBuddy(control);
    control->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    form->addRow(text, control);
}

} // namespace

SetupWindow::SetupWindow(const Setup &current, const SetupFile &file, Clock &clock, VocabularyService *vocabularies,
                         QWidget *parent)
    : QDialog(parent), _file(file), _vocabularies(vocabularies)
{
    setObjectName(QStringLiteral("SetupWindow"));
    setWindowTitle(QStringLiteral("Set up Orvanel"));
    setAccessibleName(windowTitle());

    // The settings scroll where the screen is too short for them; the status line and the buttons
    // stay below them, always on the screen.
    auto *outer = new QVBoxLayout(this);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(QStringLiteral(
        "Fit the switch to the person. Start slow; raise the ignore time if choices happen twice."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *scan = new QGroupBox(QStringLiteral("Scanning"));
    auto *scanForm = new QFormLayout(scan);
    _period = secondsBox(QStringLiteral("scanPeriod"), AccessTiming::scanPeriodMax, 0.1, 1,
                         QStringLiteral("How long each position stays lit, 0.5 to 10 seconds"));
    _period->setMinimum(toSeconds(AccessTiming::scanPeriodMin));
    addRow(scanForm, QStringLiteral("Time each position stays &lit:"), _period);
    _firstDelay = secondsBox(QStringLiteral("firstPositionDelay"), AccessTiming::firstPositionDelayMax, 0.1, 1,
                             QStringLiteral("Extra time the first position of each round stays lit, 0 to 5 seconds"));
    addRow(scanForm, QStringLiteral("Extra time on the &first position:"), _firstDelay);
    _stepScanning = new QCheckBox(QStringLiteral("&Two switches: one moves the highlight, the other selects"));
    _stepScanning->setObjectName(QStringLiteral("stepScanning"));
    _stepScanning->setAccessibleName(QStringLiteral("Two switches: one moves the highlight, the other selects"));
    _stepScanning->setAccessibleDescription(
        QStringLiteral("Switch 1 is Space, the key 1 or the right mouse button; switch 2 is Enter, the key 2 or a click. "
                       "No timer moves the highlight."));
    scanForm->addRow(_stepScanning);
    layout->addWidget(scan);

    auto *press = new QGroupBox(QStringLiteral("Switch presses"));
    auto *pressForm = new QFormLayout(press);
    _acceptance = secondsBox(QStringLiteral("acceptanceTime"), AccessTiming::acceptanceTimeMax, 0.05, 2,
                             QStringLiteral("A press counts only when the switch stays down this long, 0 to 2 seconds"));
    addRow(pressForm, QStringLiteral("&Hold time before a press counts:"), _acceptance);
    _activateOn = new QComboBox;
    _activateOn->setObjectName(QStringLiteral("activateOn"));
    _activateOn->addItem(QStringLiteral("When the switch is pressed"));
    _activateOn->addItem(QStringLiteral("When the switch is let go"));
    addRow(pressForm, QStringLiteral("&Act:"), _activateOn);
    _ignore = secondsBox(QStringLiteral("ignoreTime"), AccessTiming::ignoreAfterActivationMax, 0.05, 2,
                         QStringLiteral("Presses this soon after one that counted do nothing, 0 to 3 seconds"));
    addRow(pressForm, QStringLiteral("&Ignore presses after one that counted for:"), _ignore);
    layout->addWidget(press);

    auto *start = new QGroupBox(QStringLiteral("When Orvanel starts"));
    auto *startForm = new QFormLayout(start);
    _language = new QComboBox;
    _language->setObjectName(QStringLiteral("language"));
    _language->addItem(QStringLiteral("English"), QStringLiteral("english"));
    _language->addItem(QStringLiteral("Tamil"), QStringLiteral("tamil"));
    addRow(startForm, QStringLiteral("&Language:"), _language);
    _perPage = new QComboBox;
    _perPage->setObjectName(QStringLiteral("symbolsPerPage"));
    for (int n : {4, 9, 16})
        _perPage->addItem(QString::number(n), n);
    addRow(startForm, QStringLiteral("Symbols &per page:"), _perPage);
    layout->addWidget(start);
    _englishVocabulary = current.englishVocabulary;
    _tamilVocabulary = current.tamilVocabulary;
    if (_vocabularies)
        layout->addWidget(_vocabularyPart());

    auto *tryBox = new QGroupBox(QStringLiteral("Try it"));
    auto *tryLayout = new QVBoxLayout(tryBox);
    _tryArea = new TryArea;
    _tryArea->setAccessibleName(QStringLiteral("Try the switch here"));
    auto *tryInner = new QVBoxLayout(_tryArea);
    auto *tryHint = new QLabel(QStringLiteral("Click here, then let the person press the switch "
                                              "(Space, Enter, 1, 2, a click or a tap)."));
    tryHint->setWordWrap(true);
    tryInner->addWidget(tryHint);
    _tryResult = new QLabel(QStringLiteral("No press yet."));
    _tryResult->setObjectName(QStringLiteral("tryResult"));
    _tryResult->setWordWrap(true);
    QFont bold = _tryResult->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    _tryResult->setFont(bold);
    tryInner->addWidget(_tryResult);
    tryLayout->addWidget(_tryArea);
    layout->addWidget(tryBox);

    _status = new QLabel;
    _status->setObjectName(QStringLiteral("status"));
    _status->setWordWrap(true);
    _status->setStyleSheet(QStringLiteral("color: #b71c1c; font-weight: bold;"));
    _status->setAccessibleName(QStringLiteral("Status"));
    _status->hide();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->setMinimumWidth(body->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll, 1);
    outer->addWidget(_status);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText(QStringLiteral("&Standard settings"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("save"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    buttons->button(QDialogButtonBox::RestoreDefaults)->setObjectName(QStringLiteral("standard"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, &SetupWindow::save);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setSetup(Setup{}); });
    outer->addWidget(buttons);
    // As tall as the settings need, as far as the screen allows.
    const int chrome = buttons->sizeHint().height() + outer->contentsMargins().top() +
                       outer->contentsMargins().bottom() + 2 * outer->spacing();
    int height = body->sizeHint().height() + chrome;
    if (const QScreen *where = screen())
        height = std::min(height, where->availableGeometry().height() - 40);
    resize(scroll->minimumWidth() + outer->contentsMargins().left() + outer->contentsMargins().right(), height);

    _tryFilter = std::make_unique<SwitchFilter>(clock, _tryTiming);
    _tryFilter->onVerdict([this](int source, SwitchFilter::Verdict v) { _showVerdict(source, static_cast<int>(v)); });
    connect(_tryArea, &TryArea::pressed, this, [this](int source) { _tryFilter->press(source); });
    connect(_tryArea, &TryArea::released, this, [this](int source) { _tryFilter->release(source); });

    for (QDoubleSpinBox *box : {_period, _firstDelay, _acceptance, _ignore})
        connect(box, &QDoubleSpinBox::valueChanged, this, &SetupWindow::_timingChanged);
    connect(_activateOn, &QComboBox::currentIndexChanged, this, &SetupWindow::_timingChanged);
    connect(_stepScanning, &QCheckBox::toggled, this, &SetupWindow::_timingChanged);

    setSetup(current);
}

SetupWindow::~SetupWindow() = default;

Setup SetupWindow::setup() const
{
    Setup s;
    // The period moves in tenths of a second.
    s.timing.scanPeriod = ms{qRound64(_period->value() * 10.0) * 100};
    s.timing.firstPositionDelay = toMs(_firstDelay);
    s.timing.stepScanning = _stepScanning->isChecked();
    s.timing.acceptanceTime = toMs(_acceptance);
    s.timing.activateOnRelease = _activateOn->currentIndex() == 1;
    s.timing.ignoreAfterActivation = toMs(_ignore);
    s.language = _language->currentData().toString();
    s.iconsPerPage = _perPage->currentData().toInt();
    s.englishVocabulary = _useForEnglish ? _useForEnglish->currentData().toString() : _englishVocabulary;
    s.tamilVocabulary = _useForTamil ? _useForTamil->currentData().toString() : _tamilVocabulary;
    return s;
}

void SetupWindow::setSetup(const Setup &setup)
{
    _period->setValue(toSeconds(setup.timing.scanPeriod));
    _firstDelay->setValue(toSeconds(setup.timing.firstPositionDelay));
    _stepScanning->setChecked(setup.timing.stepScanning);
    _acceptance->setValue(toSeconds(setup.timing.acceptanceTime));
    _activateOn->setCurrentIndex(setup.timing.activateOnRelease ? 1 : 0);
    _ignore->setValue(toSeconds(setup.timing.ignoreAfterActivation));
    _language->setCurrentIndex(qMax(0, _language->findData(setup.language)));
    _perPage->setCurrentIndex(qMax(0, _perPage->findData(setup.iconsPerPage)));
    // "Standard settings" is about the switch and the start values: the person's own words stay.
    _timingChanged();
}

void SetupWindow::save()
{
    const Setup s = setup();
    const QString error = _file.save(s);
    if (!error.isEmpty()) {
        _status->setText(QStringLiteral("Not saved: %1 Orvanel keeps running with the set-up it had.").arg(error));
        _status->show();
        return;
    }
    _englishVocabulary = s.englishVocabulary;
    _tamilVocabulary = s.tamilVocabulary;
    emit saved(s);
    accept();
}

QWidget *SetupWindow::_vocabularyPart()
{
    auto *box = new QGroupBox(QStringLiteral("Vocabulary"));
    auto *form = new QFormLayout(box);
    // The offer of a board file the app was opened with, shown above the list when there is one.
    auto *offer = new QFrame;
    offer->setObjectName(QStringLiteral("importOffer"));
    offer->setFrameShape(QFrame::StyledPanel);
    _offer = offer;
    auto *offerRow = new QHBoxLayout(offer);
    _offerText = new QLabel;
    _offerText->setObjectName(QStringLiteral("importOfferText"));
    _offerText->setWordWrap(true);
    _offerText->setTextFormat(Qt::PlainText);
    offerRow->addWidget(_offerText, 1);
    _offerButton = new QPushButton(QStringLiteral("Import"));
    _offerButton->setObjectName(QStringLiteral("importOffered"));
    _offerButton->setAutoDefault(false);
    _offerText->setBuddy(_offerButton);
    offerRow->addWidget(_offerButton);
    _offer->hide();
    form->addRow(_offer);
    connect(_offerButton, &QPushButton::clicked, this, [this] {
        const QString file = _offeredFile;
        _offeredFile.clear();
        _offer->hide();
        importVocabulary(file);
    });

    _vocabularyList = new QListWidget;
    _vocabularyList->setObjectName(QStringLiteral("vocabularies"));
    _vocabularyList->setAccessibleDescription(
        QStringLiteral("The built-in vocabulary and the ones imported from Open Board files, with their source and size"));
    _vocabularyList->setMaximumHeight(fontMetrics().height() * 6);
    addRow(form, QStringLiteral("&Vocabularies:"), _vocabularyList);
    _useForEnglish = new QComboBox;
    _useForEnglish->setObjectName(QStringLiteral("useForEnglish"));
    addRow(form, QStringLiteral("Use for &English:"), _useForEnglish);
    _useForTamil = new QComboBox;
    _useForTamil->setObjectName(QStringLiteral("useForTamil"));
    addRow(form, QStringLiteral("Use for &Tamil:"), _useForTamil);

    auto *row = new QHBoxLayout;
    const auto button = [&](const QString &text, const QString &name, const QString &accessible) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    QPushButton *importButton = button(QStringLiteral("&Import…"), QStringLiteral("importVocabulary"),
                                       QStringLiteral("Import a vocabulary from an Open Board file"));
    _removeButton = button(QStringLiteral("&Remove"), QStringLiteral("removeVocabulary"),
                           QStringLiteral("Remove the selected vocabulary"));
    QPushButton *exportButton = button(QStringLiteral("E&xport…"), QStringLiteral("exportVocabulary"),
                                       QStringLiteral("Export the selected vocabulary as an Open Board file"));
    row->addStretch();
    form->addRow(row);
    _vocabularyReport = new QLabel;
    _vocabularyReport->setObjectName(QStringLiteral("vocabularyReport"));
    _vocabularyReport->setWordWrap(true);
    _vocabularyReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _vocabularyReport->setAccessibleName(QStringLiteral("Vocabulary report"));
    // A long import report scrolls in its own area, so the window keeps Save and Cancel on the
    // screen.
    _vocabularyReportArea = new QScrollArea;
    _vocabularyReportArea->setObjectName(QStringLiteral("vocabularyReportArea"));
    _vocabularyReportArea->setWidgetResizable(true);
    _vocabularyReportArea->setFrameShape(QFrame::NoFrame);
    _vocabularyReportArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _vocabularyReportArea->setWidget(_vocabularyReport);
    _vocabularyReportArea->setMaximumHeight(fontMetrics().lineSpacing() * 8);
    _vocabularyReportArea->hide();
    form->addRow(_vocabularyReportArea);

    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import a vocabulary"), {},
                                                          QStringLiteral("Open Board files (*.obz *.obf *.zip);;All files (*)"));
        if (!file.isEmpty())
            importVocabulary(file);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export the vocabulary"),
                                                    QStringLiteral("orvanel.obz"),
                                                    QStringLiteral("Open Board files (*.obz)"));
        if (file.isEmpty())
            return;
        if (!file.endsWith(QLatin1String(".obz"), Qt::CaseInsensitive))
            file += QStringLiteral(".obz");
        exportVocabulary(file);
    });
    connect(_removeButton, &QPushButton::clicked, this, &SetupWindow::_removeVocabulary);
    connect(_vocabularyList, &QListWidget::currentRowChanged, this,
            [this](int current) { _removeButton->setEnabled(current > 0); });
    _refreshVocabularies();
    return box;
}

// The list and both choices from the store, keeping what each choice shows where it still exists.
void SetupWindow::_refreshVocabularies()
{
    const QString english = _useForEnglish->count() ? _useForEnglish->currentData().toString() : _englishVocabulary;
    const QString tamil = _useForTamil->count() ? _useForTamil->currentData().toString() : _tamilVocabulary;
    const QString selected = _vocabularyList->currentItem() ? _vocabularyList->currentItem()->data(Qt::UserRole).toString()
                                                            : QString();
    _vocabularyList->clear();
    _useForEnglish->clear();
    _useForTamil->clear();
    auto *builtin = new QListWidgetItem(QStringLiteral("Built-in: the vocabulary that comes with Orvanel"));
    builtin->setData(Qt::UserRole, QString());
    _vocabularyList->addItem(builtin);
    for (QComboBox *choice : {_useForEnglish, _useForTamil})
        choice->addItem(QStringLiteral("Built-in"), QString());
    for (const VocabularyService::Listing &l : _vocabularies->list()) {
        auto *item = new QListWidgetItem(l.description);
        item->setData(Qt::UserRole, l.name);
        _vocabularyList->addItem(item);
        for (QComboBox *choice : {_useForEnglish, _useForTamil})
            choice->addItem(l.name, l.name);
    }
    // A saved choice whose folder has gone is shown as it is, so saving does not change it unseen.
    for (auto [choice, name] : {std::pair{_useForEnglish, english}, std::pair{_useForTamil, tamil}}) {
        if (!name.isEmpty() && choice->findData(name) < 0)
            choice->addItem(QStringLiteral("%1 (missing)").arg(name), name);
        choice->setCurrentIndex(qMax(0, choice->findData(name)));
    }
    int row = 0;
    for (int i = 0; i < _vocabularyList->count(); ++i) {
        if (_vocabularyList->item(i)->data(Qt::UserRole).toString() == selected)
            row = i;
    }
    _vocabularyList->setCurrentRow(row);
    _removeButton->setEnabled(row > 0);
}

void SetupWindow::_report(const QString &text, bool ok)
{
    _vocabularyReport->setText(text);
    _vocabularyReport->setStyleSheet(ok ? QString() : QStringLiteral("color: #b71c1c;"));
    _vocabularyReport->setAccessibleDescription(text);
    _vocabularyReportArea->show();
}

void SetupWindow::importVocabulary(const QString &file)
{
    if (!_vocabularies)
        return;
    // A large board set takes a few seconds; the window is the caregiver's, not the person's.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const VocabularyService::Outcome outcome = _vocabularies->importFile(file, {});
    QApplication::restoreOverrideCursor();
    _refreshVocabularies();
    if (outcome.ok) {
        for (int i = 0; i < _vocabularyList->count(); ++i) {
            if (_vocabularyList->item(i)->data(Qt::UserRole).toString() == outcome.name)
                _vocabularyList->setCurrentRow(i);
        }
    }
    _report(outcome.ok ? outcome.text + QStringLiteral("\nChoose it under Use for English or Use for Tamil, then Save.")
                       : outcome.text,
            outcome.ok);
}

QString SetupWindow::offerImport(const QString &file)
{
    if (!_vocabularies) {
        const QString line = vocabulary::notImported(QStringLiteral("this Orvanel cannot import board files"));
        _status->setText(line);
        _status->show();
        return line;
    }
    if (const auto why = vocabulary::unreadable(file)) {
        const QString line = vocabulary::notImported(*why);
        _report(line, false);
        return line;
    }
    _offeredFile = file;
    const QString name = QFileInfo(file).fileName();
    _offerText->setText(QStringLiteral("Orvanel was opened with the board file \u201c%1\u201d. "
                                       "Import it as a vocabulary?")
                            .arg(name));
    _offerButton->setAccessibleName(QStringLiteral("Import the vocabulary in %1").arg(name));
    _offerButton->setAccessibleDescription(
        QStringLiteral("Nothing is imported until this is pressed; then choose it under Use for English or Use for Tamil"));
    _offer->show();
    _offerButton->setFocus();
    return {};
}

void SetupWindow::exportVocabulary(const QString &file)
{
    if (!_vocabularies || !_vocabularyList->currentItem())
        return;
    const QString name = _vocabularyList->currentItem()->data(Qt::UserRole).toString();
    // The built-in vocabulary is written in the language the boards start in.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const VocabularyService::Outcome outcome =
        _vocabularies->exportFile(name, _language->currentData().toString(), file);
    QApplication::restoreOverrideCursor();
    _report(outcome.text, outcome.ok);
}

void SetupWindow::_removeVocabulary()
{
    if (!_vocabularyList->currentItem())
        return;
    const QString name = _vocabularyList->currentItem()->data(Qt::UserRole).toString();
    if (name.isEmpty())
        return;
    // The person's boards must never go empty under them: what is chosen, or saved, stays.
    for (const QString &used : {_useForEnglish->currentData().toString(), _useForTamil->currentData().toString(),
                                _englishVocabulary, _tamilVocabulary}) {
        if (used == name) {
            _report(QStringLiteral("\"%1\" is in use; choose Built-in (or another) for its language and Save first.")
                        .arg(name),
                    false);
            return;
        }
    }
    const VocabularyService::Outcome outcome = _vocabularies->remove(name);
    _refreshVocabularies();
    _report(outcome.text, outcome.ok);
}

void SetupWindow::_timingChanged()
{
    _tryTiming = setup().timing;
    _tryFilter->reset();
}

void SetupWindow::_showVerdict(int source, int verdict)
{
    QString which;
    if (_tryTiming.stepScanning) {
        const bool move = source == -2 || source == Qt::Key_Space || source == Qt::Key_1;
        which = move ? QStringLiteral(" (switch 1: moves the highlight)") : QStringLiteral(" (switch 2: selects)");
    }
    switch (static_cast<SwitchFilter::Verdict>(verdict)) {
    case SwitchFilter::Verdict::Accepted:
        _tryResult->setText(QStringLiteral("Counted%1.").arg(which));
        break;
    case SwitchFilter::Verdict::TooShort:
        _tryResult->setText(QStringLiteral("Too short: let go before the hold time, not counted."));
        break;
    case SwitchFilter::Verdict::IgnoredAfterPress:
        _tryResult->setText(QStringLiteral("Ignored: too soon after the last press that counted."));
        break;
    }
    _tryResult->setAccessibleName(_tryResult->text());
    // The try area keeps the focus while the person presses: a screen reader hears its new name.
    _tryArea->setAccessibleName(QStringLiteral("Try the switch here: %1").arg(_tryResult->text()));
}

} // namespace orvanel
