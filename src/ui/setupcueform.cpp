/*
 * Edits the cue options in a group of controls and tries them out aloud. setOptions fills the
 * controls and options() reads them back, so the controls themselves are the only store of the
 * values. setVoice asks the cue voice for its voices and outputs; the answers come through
 * callbacks that rebuild the two combo boxes around the present choice. tryIt sets the voice up
 * from the controls, says a sample, and has the person's word said from the callback.
 */
#include "setupcueform.h"

#include "cuevoice.h"
#include "setupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace orvanel {

namespace {

const QString standardVoice = QStringLiteral("Standard voice for the language");
const QString standardOutput = QStringLiteral("Standard output (as the words)");

// Picks the entry whose data is `id`; one that is not listed (the engine no longer has it, or
// has not answered yet) is added, so that saving keeps the caregiver's choice.
void choose(QComboBox *box, const QString &id)
{
    // findData gives -1 for an id that is not listed. The added entry carries the bare id as its
    // data, so options() returns the id and not the longer text shown.
    int at = box->findData(id);
    if (at < 0) {
        box->addItem(QStringLiteral("%1 (not found on this computer)").arg(id), id);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

QString sampleCue(const QString &localeTag)
{
    // Matches by prefix, so "ta" and "ta-IN" both get the Tamil sample; other tags get the English
    // one.
    return localeTag.startsWith(QLatin1String("ta")) ? QStringLiteral("படங்கள்")
                                                     : QStringLiteral("Picture Communication");
}

} // namespace

SetupCueForm::SetupCueForm(QWidget *parent) : QWidget(parent), _answers(std::make_unique<QObject>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral("Heard as well as seen"));
    auto *form = new QFormLayout(group);
    _enabled = new QCheckBox(QStringLiteral("Speak each position as it lights"));
    _enabled->setObjectName(QStringLiteral("cuesEnabled"));
    _enabled->setAccessibleName(_enabled->text());
    _enabled->setAccessibleDescription(
        QStringLiteral("A quiet, quick voice of its own names each position as the highlight reaches it; the "
                       "chosen words are still said in the person's voice."));
    form->addRow(_enabled);
    auto *note =
        new QLabel(QStringLiteral("A screen reader and the cues would speak over each other: use one or "
                                  "the other."));
    note->setObjectName(QStringLiteral("cuesNote"));
    note->setWordWrap(true);
    note->setAccessibleName(note->text());
    form->addRow(note);

    _voice = new QComboBox;
    _voice->setObjectName(QStringLiteral("cueVoice"));
    // The standard entry carries an empty id, which is what options() returns while it is
    // selected.
    _voice->addItem(standardVoice, QString());
    setupform::addRow(form, QStringLiteral("Cue voice:"), _voice);
    _rate = new QDoubleSpinBox;
    _rate->setObjectName(QStringLiteral("cueRate"));
    // The box clamps what setOptions gives it, so 1.5 would become 1.0; with two decimals, 0.333
    // is kept as 0.33.
    _rate->setRange(0.0, 1.0);
    _rate->setSingleStep(0.05);
    _rate->setDecimals(2);
    _rate->setAccessibleDescription(
        QStringLiteral("0 is slowest, 1 fastest; the person's words are said at 0.5"));
    setupform::addRow(form, QStringLiteral("Cue speed (0 to 1):"), _rate);
    _volume = new QSpinBox;
    _volume->setObjectName(QStringLiteral("cueVolume"));
    // Whole percent here, a fraction from 0 to 1 in CueOptions; setOptions and options() convert
    // between them.
    _volume->setRange(0, 100);
    _volume->setSingleStep(5);
    _volume->setSuffix(QStringLiteral(" %"));
    _volume->setAccessibleDescription(QStringLiteral("Of the loudest; the person's words are said at 100 %"));
    setupform::addRow(form, QStringLiteral("Cue volume:"), _volume);
    _output = new QComboBox;
    _output->setObjectName(QStringLiteral("cueOutput"));
    _output->addItem(standardOutput, QString());
    _output->setAccessibleDescription(
        QStringLiteral("Headphones for the person, for example, while the words come from the speakers"));
    setupform::addRow(form, QStringLiteral("Cues go to:"), _output);
    _wait =
        new QCheckBox(QStringLiteral("Wait for the cue: the highlight stays until its cue has been said"));
    _wait->setObjectName(QStringLiteral("waitForCue"));
    _wait->setAccessibleName(QStringLiteral("Wait for the cue"));
    _wait->setAccessibleDescription(
        QStringLiteral("However short the time each position stays lit, it is never shorter than its cue."));
    form->addRow(_wait);

    _try = new QPushButton(QStringLiteral("Tr&y it"));
    _try->setObjectName(QStringLiteral("tryCue"));
    _try->setAccessibleName(QStringLiteral("Try the cue voice"));
    _try->setAccessibleDescription(
        QStringLiteral("Says a sample cue in the cue voice, then a word in the person's voice"));
    _tryStatus = new QLabel;
    _tryStatus->setObjectName(QStringLiteral("cueTryStatus"));
    _tryStatus->setWordWrap(true);
    _tryStatus->setTextFormat(Qt::PlainText);
    auto *tryRow = new QHBoxLayout;
    tryRow->addWidget(_try);
    tryRow->addWidget(_tryStatus, 1);
    form->addRow(tryRow);
    layout->addWidget(group);

    connect(_enabled, &QCheckBox::toggled, this, &SetupCueForm::_followEnabled);
    connect(_try, &QPushButton::clicked, this, &SetupCueForm::tryIt);
    // Comes last because it touches the controls made above. It gives the form the default options
    // until the caller sets others.
    setOptions(CueOptions{});
}

// The cue voice is a plain pointer that is used here, so it must outlive the form. It is cut only
// while a sample from this form is pending; otherwise it may be saying something that was not
// started here.
SetupCueForm::~SetupCueForm()
{
    // A sample still being said stops with the window.
    if (_trying && _cueVoice)
        _cueVoice->cut();
}

void SetupCueForm::setOptions(const CueOptions &options)
{
    _enabled->setChecked(options.enabled);
    choose(_voice, options.voice);
    _rate->setValue(options.rate);
    // Rounded, because 0.29 * 100.0 comes out just below 29 and a plain cast would show 28.
    _volume->setValue(static_cast<int>(std::lround(options.volume * 100.0)));
    choose(_output, options.output);
    _wait->setChecked(options.waitForCue);
    // toggled fires only when the check changes, so the other controls are brought into line here
    // for the case where it did not.
    _followEnabled();
}

CueOptions SetupCueForm::options() const
{
    CueOptions options;
    options.enabled = _enabled->isChecked();
    // Reads the entry's data, not its text, since the text may be a friendly name or carry the
    // note that the entry was not found.
    options.voice = _voice->currentData().toString();
    options.rate = _rate->value();
    options.volume = _volume->value() / 100.0;
    options.output = _output->currentData().toString();
    options.waitForCue = _wait->isChecked();
    return options;
}

void SetupCueForm::setVoice(CueVoice *voice, std::function<void()> sayWord, const QString &localeTag)
{
    _cueVoice = voice;
    _sayWord = std::move(sayWord);
    _localeTag = localeTag;
    // Must follow the assignment of _cueVoice, which decides whether Try it can be pressed. A null
    // voice is allowed and ends the set-up below with a message.
    _followEnabled();
    if (!_cueVoice) {
        _tryStatus->setText(QStringLiteral("This computer has no speech engine for cues."));
        return;
    }
    // The answers may come after the form is gone; the guarded pointer is then null and they are
    // dropped.
    const QPointer<SetupCueForm> self(this);
    _cueVoice->voices(_localeTag, _answers.get(), [self](const QStringList &voices) {
        if (self)
            self->_listVoices(voices);
    });
    _cueVoice->outputs(_answers.get(), [self](const QList<CueVoice::Output> &outputs) {
        if (!self)
            return;
        // Turned into plain pairs because the header only declares CueVoice, so its nested Output
        // type cannot be named in _listOutputs.
        QList<std::pair<QString, QString>> listed;
        for (const CueVoice::Output &o : outputs)
            listed.append({o.id, o.name});
        self->_listOutputs(listed);
    });
}

void SetupCueForm::_listVoices(const QStringList &voices)
{
    // Read before clear(), which drops the selection. choose() then puts it back: with "Anna"
    // chosen and only "Ben" answered, the box holds the standard entry, Ben, and Anna marked as
    // not found.
    const QString chosen = _voice->currentData().toString();
    _voice->clear();
    _voice->addItem(standardVoice, QString());
    for (const QString &v : voices) {
        // An empty id would be a second entry with the same data as the standard one.
        if (!v.isEmpty())
            _voice->addItem(v, v);
    }
    choose(_voice, chosen);
}

void SetupCueForm::_listOutputs(const QList<std::pair<QString, QString>> &outputs)
{
    const QString chosen = _output->currentData().toString();
    _output->clear();
    _output->addItem(standardOutput, QString());
    for (const auto &[id, name] : outputs) {
        // An output without a name is listed under its id.
        if (!id.isEmpty())
            _output->addItem(name.isEmpty() ? id : name, id);
    }
    choose(_output, chosen);
}

void SetupCueForm::tryIt()
{
    if (!_cueVoice)
        return;
    // As the part shows it now, before it is saved.
    _cueVoice->configure(options().voiceSettings(_localeTag));
    // Set before say(), because the callback clears it; were the callback to run within say(),
    // setting it afterwards would leave it stuck at true.
    _trying = true;
    _tryStatus->setText(QStringLiteral("Saying a cue…"));
    const QPointer<SetupCueForm> self(this);
    _cueVoice->say(sampleCue(_localeTag), [self](const QString &error) {
        // The form may have been closed while the sample was being said.
        if (!self)
            return;
        self->_trying = false;
        if (!error.isEmpty())
            self->_tryStatus->setText(QStringLiteral("The cue could not be said: %1").arg(error));
        else
            self->_tryStatus->setText(QStringLiteral("Cue said; now a word in the person's voice."));
        self->_tryStatus->setAccessibleName(self->_tryStatus->text());
        // Called from the callback, not straight after say(), so that the word waits for the cue's
        // result. It is said after an error too, so the person's voice can still be heard.
        if (self->_sayWord)
            self->_sayWord();
    });
}

void SetupCueForm::_followEnabled()
{
    // The voice's options mean nothing while cues are off, but keep their values.
    for (QWidget *w :
         {static_cast<QWidget *>(_voice), static_cast<QWidget *>(_rate), static_cast<QWidget *>(_volume),
          static_cast<QWidget *>(_output), static_cast<QWidget *>(_wait)})
        w->setEnabled(_enabled->isChecked());
    // Depends only on there being a voice, so a cue can be tried before cues are switched on.
    _try->setEnabled(_cueVoice != nullptr);
}

} // namespace orvanel
