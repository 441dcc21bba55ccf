/*
 * Shows the stored vocabularies, lets the caregiver choose one for each language, and imports,
 * exports, copies, edits or removes them through VocabularyService. Import and export share one
 * worker thread: _start() locks the buttons and launches it, the worker leaves its result in
 * _outcome and posts _ended(), and _ended() joins it and runs the follow-up on the window's
 * thread. Copy and remove run directly. List rows and combo entries carry the vocabulary's name as
 * data, and an empty name means the built-in one. Choices count as saved only once the owner calls
 * saved().
 */
#include "setupvocabularies.h"

#include "console.h"
#include "setupform.h"
#include "setupimportoffer.h"
#include "vocabularyeditor.h"
#include "vocabularyrecord.h"
#include "vocabularyservice.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace orvanel {

namespace {

// A file name made of what names a vocabulary: kept as it is where every system takes it.
QString fileNamePart(const QString &text)
{
    // Works character by character, so "My/words: 2" becomes "My-words- 2".
    QString out;
    for (const QChar c : text)
        out.append(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u' ' || c == u'.' ? c : QChar(u'-'));
    return out;
}

// Where faults go when the window was given no console.
class NoConsole final : public Console
{
public:
    void writeLine(const QString &) override {}
};

} // namespace

// `english` and `tamil` are the saved choices; the first _refresh() shows them because the combo
// boxes are still empty. `startLanguage` is kept as a function and asked anew each time, so an
// answer that changes while the window is open is followed.
SetupVocabularies::SetupVocabularies(VocabularyService &vocabularies, const QString &english, const QString &tamil,
                                     std::function<QString()> startLanguage, QWidget *parent)
    : QGroupBox(QStringLiteral("Vocabulary"), parent), _vocabularies(vocabularies),
      _startLanguage(std::move(startLanguage)), _savedEnglish(english), _savedTamil(tamil)
{
    setObjectName(QStringLiteral("vocabularyPart"));
    auto *form = new QFormLayout(this);
    // The offer of a board file the app was opened with, shown above the list when there is one.
    _offer = new SetupImportOffer;
    form->addRow(_offer);
    connect(_offer, &SetupImportOffer::importAsked, this, &SetupVocabularies::importVocabulary);

    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("vocabularies"));
    _list->setAccessibleDescription(
        QStringLiteral("The built-in vocabulary and the ones imported from Open Board files, with their source and size"));
    _list->setMaximumHeight(fontMetrics().height() * 6);
    setupform::addRow(form, QStringLiteral("&Vocabularies:"), _list);
    _useForEnglish = new QComboBox;
    _useForEnglish->setObjectName(QStringLiteral("useForEnglish"));
    setupform::addRow(form, QStringLiteral("Use for &English:"), _useForEnglish);
    _useForTamil = new QComboBox;
    _useForTamil->setObjectName(QStringLiteral("useForTamil"));
    setupform::addRow(form, QStringLiteral("Use for &Tamil:"), _useForTamil);

    auto *row = new QHBoxLayout;
    // Buttons appear in the order of these calls. Auto-default is off so that none of them becomes
    // the button that Enter presses in a dialog.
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
    QPushButton *copyButton =
        button(QStringLiteral("Make my own cop&y…"), QStringLiteral("copyVocabulary"),
               QStringLiteral("Make my own copy of the selected vocabulary, to change"));
    _editButton =
        button(QStringLiteral("Ad&just words…"), QStringLiteral("editVocabulary"),
               QStringLiteral("Change the words, pictures and categories of the selected vocabulary"));
    row->addStretch();
    form->addRow(row);
    // The buttons _start() disables and _ended() enables again; one left out would stay usable
    // during a job.
    _actions = {importButton, _removeButton, exportButton, copyButton, _editButton};

    // What runs, how far it is, and its Cancel: shown while an import or export runs.
    _working = new QWidget;
    _working->setObjectName(QStringLiteral("vocabularyWork"));
    auto *workRow = new QHBoxLayout(_working);
    workRow->setContentsMargins(0, 0, 0, 0);
    _doing = new QLabel;
    _doing->setObjectName(QStringLiteral("vocabularyWorkText"));
    _doing->setTextFormat(Qt::PlainText);
    workRow->addWidget(_doing);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("vocabularyProgress"));
    _progress->setAccessibleName(QStringLiteral("Progress"));
    workRow->addWidget(_progress, 1);
    _cancel = new QPushButton(QStringLiteral("Cancel the imp&ort"));
    _cancel->setObjectName(QStringLiteral("cancelVocabularyWork"));
    _cancel->setAccessibleName(QStringLiteral("Cancel the import; no vocabulary is changed"));
    _cancel->setAutoDefault(false);
    workRow->addWidget(_cancel);
    _working->hide();
    form->addRow(_working);
    // Only raises the flag the import was given. The row stays visible until the worker has
    // returned and _ended() hides it; disabling the button shows that the press was taken.
    connect(_cancel, &QPushButton::clicked, this, [this] {
        _cancelled = true;
        _cancel->setEnabled(false);
        _doing->setText(QStringLiteral("Cancelling…"));
    });

    _reportText = new QLabel;
    _reportText->setObjectName(QStringLiteral("vocabularyReport"));
    _reportText->setWordWrap(true);
    // What a board file says (its names, its root) is shown as it is, never as markup.
    _reportText->setTextFormat(Qt::PlainText);
    _reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _reportText->setAccessibleName(QStringLiteral("Vocabulary report"));
    // A long import report scrolls in its own area, so the window keeps Save and Cancel on the
    // screen.
    _reportArea = new QScrollArea;
    _reportArea->setObjectName(QStringLiteral("vocabularyReportArea"));
    _reportArea->setWidgetResizable(true);
    _reportArea->setFrameShape(QFrame::NoFrame);
    _reportArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _reportArea->setWidget(_reportText);
    _reportArea->setMaximumHeight(fontMetrics().lineSpacing() * 8);
    _reportArea->hide();
    form->addRow(_reportArea);

    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import a vocabulary"), {},
                                                          QStringLiteral("Open Board files (*.obz *.obf *.zip);;All files (*)"));
        if (!file.isEmpty())
            importVocabulary(file);
    });
    // The name offered comes from exportName(), so it follows the selected row and its language.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export the vocabulary"), exportName(),
                                                    QStringLiteral("Open Board files (*.obz)"));
        if (file.isEmpty())
            return;
        if (!file.endsWith(QLatin1String(".obz"), Qt::CaseInsensitive))
            file += QStringLiteral(".obz");
        exportVocabulary(file);
    });
    connect(_removeButton, &QPushButton::clicked, this, &SetupVocabularies::_remove);
    connect(copyButton, &QPushButton::clicked, this, &SetupVocabularies::_askCopyName);
    connect(_editButton, &QPushButton::clicked, this, &SetupVocabularies::editVocabulary);
    // Row 0 is the built-in vocabulary, which cannot be removed, and -1 means no row at all.
    connect(_list, &QListWidget::currentRowChanged, this, [this](int current) { _removeButton->setEnabled(current > 0); });
    _refresh();
}

// The worker uses this object's members, so it must have finished before they are destroyed; a
// std::thread that is still joinable when destroyed would also end the program. The flag is raised
// first so an import can stop early, while an export, which is not given the flag, is waited for.
SetupVocabularies::~SetupVocabularies()
{
    _cancelled = true;
    if (_worker.joinable())
        _worker.join();
}

// Anything other than "tamil" is answered with the English choice. An empty result means the
// built-in vocabulary.
QString SetupVocabularies::choice(const QString &language) const
{
    return (language == QLatin1String("tamil") ? _useForTamil : _useForEnglish)->currentData().toString();
}

// For the owner to call once the choices are stored. Until then _usesOf() still counts the earlier
// saved names as in use, whatever the boxes show.
void SetupVocabularies::saved()
{
    _savedEnglish = choice(QStringLiteral("english"));
    _savedTamil = choice(QStringLiteral("tamil"));
}

// The list and both choices from the store, keeping what each choice shows where it still exists.
void SetupVocabularies::_refresh()
{
    // All three names are read before the widgets are cleared, since clearing loses them. A count
    // of 0 occurs only on the first run, which takes the saved names instead. Later runs keep a
    // choice the caregiver has made but not yet saved.
    const QString english = _useForEnglish->count() ? _useForEnglish->currentData().toString() : _savedEnglish;
    const QString tamil = _useForTamil->count() ? _useForTamil->currentData().toString() : _savedTamil;
    const QString selected = _list->currentItem() ? _list->currentItem()->data(Qt::UserRole).toString() : QString();
    _list->clear();
    _useForEnglish->clear();
    _useForTamil->clear();
    // Always row 0, with an empty name; the checks for `row > 0` and for an empty name elsewhere
    // depend on it.
    auto *builtin = new QListWidgetItem(QStringLiteral("Built-in: the vocabulary that comes with Orvanel"));
    builtin->setData(Qt::UserRole, QString());
    _list->addItem(builtin);
    for (QComboBox *choice : {_useForEnglish, _useForTamil})
        choice->addItem(QStringLiteral("Built-in"), QString());
    for (const VocabularyService::Listing &l : _vocabularies.list()) {
        auto *item = new QListWidgetItem(l.description);
        item->setData(Qt::UserRole, l.name);
        _list->addItem(item);
        for (QComboBox *choice : {_useForEnglish, _useForTamil})
            choice->addItem(l.name, l.name);
    }
    // A saved choice whose folder has gone is shown as it is, so saving does not change it unseen.
    for (auto [choice, name] : {std::pair{_useForEnglish, english}, std::pair{_useForTamil, tamil}}) {
        // The name itself is kept as data and "(missing)" is only in the label, so choice() still
        // returns the plain name.
        if (!name.isEmpty() && choice->findData(name) < 0)
            choice->addItem(QStringLiteral("%1 (missing)").arg(name), name);
        choice->setCurrentIndex(qMax(0, choice->findData(name)));
    }
    // The selection is found again by name because rows can shift. If the vocabulary is gone, the
    // selection falls back to the built-in row.
    int row = 0;
    for (int i = 0; i < _list->count(); ++i) {
        if (_list->item(i)->data(Qt::UserRole).toString() == selected)
            row = i;
    }
    _list->setCurrentRow(row);
    // Set directly, since currentRowChanged is not emitted when the row number stays the same.
    _removeButton->setEnabled(row > 0);
}

// The area is hidden until the first report and stays visible from then on. The text is also set
// as the accessible description because the accessible name is a fixed title.
void SetupVocabularies::_report(const QString &text, bool ok)
{
    _reportText->setText(text);
    _reportText->setStyleSheet(ok ? QString() : QStringLiteral("color: #b71c1c;"));
    _reportText->setAccessibleDescription(text);
    _reportArea->show();
}

// These names only feed _usesOf(), so a vocabulary counts as in use while it is shown, even if it
// is neither chosen nor saved.
void SetupVocabularies::setShownNow(const QString &english, const QString &tamil)
{
    _shownEnglish = english;
    _shownTamil = tamil;
}

// Looks in three places for each language: the combo box, the saved choice and what is shown now.
// A name chosen for English and still saved for Tamil gives "English" and "Tamil"; one found twice
// for the same language is listed once. Empty entries are skipped, as they stand for the built-in
// vocabulary. Names are matched by vocabulary::sameName(), not by ==.
QStringList SetupVocabularies::_usesOf(const QString &name) const
{
    QStringList uses;
    for (const auto &[language, shown] : {std::pair{QStringLiteral("english"), QStringLiteral("English")},
                                          std::pair{QStringLiteral("tamil"), QStringLiteral("Tamil")}}) {
        const bool tamil = language == QLatin1String("tamil");
        for (const QString &used : {choice(language), tamil ? _savedTamil : _savedEnglish,
                                    tamil ? _shownTamil : _shownEnglish}) {
            if (!used.isEmpty() && vocabulary::sameName(used, name) && !uses.contains(shown))
                uses.append(shown);
        }
    }
    return uses;
}

// Starts the import at once when nothing would be replaced, and otherwise asks first. The question
// is opened without blocking, so this returns before the answer and _import() runs later from
// buttonClicked. A request made while a job runs is dropped.
void SetupVocabularies::importVocabulary(const QString &file)
{
    if (working())
        return;
    const QString replaced = _vocabularies.replacedBy(file);
    if (replaced.isEmpty()) {
        _import(file);
        return;
    }
    // A vocabulary is the caregiver's work: it is never replaced unasked.
    const QStringList uses = _usesOf(replaced);
    QString text = QStringLiteral("There is already a vocabulary named “%1”").arg(replaced);
    text += uses.isEmpty() ? QStringLiteral(".")
                           : QStringLiteral(", and it is the one in use for %1.").arg(uses.join(QStringLiteral(" and ")));
    text += QStringLiteral(" Importing “%1” replaces it and everything in it.").arg(QFileInfo(file).fileName());
    auto *question = new QMessageBox(QMessageBox::Question, QStringLiteral("Replace a vocabulary?"), text,
                                     QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("replaceQuestion"));
    // The name and file name are shown as typed, never read as markup.
    question->setTextFormat(Qt::PlainText);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace = question->addButton(QStringLiteral("&Replace it"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replace"));
    QPushButton *keep = question->addButton(QStringLiteral("&Keep it"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keep"));
    // Escape gives the same answer as Keep it.
    question->setEscapeButton(keep);
    for (QPushButton *b : {replace, keep})
        b->setAutoDefault(false);
    // `file` is captured by value because this function has returned by the time a button is
    // clicked. Every answer but Replace it leaves the store alone and reports that nothing was
    // imported.
    connect(question, &QMessageBox::buttonClicked, this, [this, file, replace](QAbstractButton *clicked) {
        if (clicked == replace)
            _import(file);
        else
            _report(vocabulary::notImported(QStringLiteral("the vocabulary it would replace was kept")), false);
    });
    question->open();
    // Should a key reach it after all, keeping is what it does.
    keep->setFocus();
}

// Passes _start() two functions: the first runs on the worker and must not touch widgets, the
// second runs on the window's thread and may.
void SetupVocabularies::_import(const QString &file)
{
    _start(QStringLiteral("Importing %1").arg(QFileInfo(file).fileName()), true,
           [this, file] {
               ImportControl control;
               // The same flag that the Cancel button, stopWork() and the destructor raise.
               control.cancelled = &_cancelled;
               // Called on the worker, so it only stores the two numbers and leaves the drawing to
               // _showProgress().
               control.progress = [this](int done, int total) {
                   _done = done;
                   _total = total;
                   // One update waiting at a time: a board set of thousands of pictures must not
                   // flood the window's queue.
                   if (!_progressPosted.exchange(true))
                       QMetaObject::invokeMethod(this, &SetupVocabularies::_showProgress, Qt::QueuedConnection);
               };
               return _vocabularies.importFile(file, {}, control);
           },
           [this](const VocabularyService::Outcome &outcome) {
               // The list has to be rebuilt before the new vocabulary can be found and selected in
               // it. The choices for English and Tamil stay as they were; the report tells the
               // caregiver to change them.
               _refresh();
               if (outcome.ok) {
                   for (int i = 0; i < _list->count(); ++i) {
                       if (_list->item(i)->data(Qt::UserRole).toString() == outcome.name)
                           _list->setCurrentRow(i);
                   }
               }
               _report(outcome.ok ? outcome.text +
                                        QStringLiteral("\nChoose it under Use for English or Use for Tamil, then Save.")
                                  : outcome.text,
                       outcome.ok);
           });
}

// Runs `work` on the worker thread and later `done` on the window's thread with its result. One
// job at a time: a call while another runs is dropped and its `done` is never called. Call it from
// the window's thread, since it changes widgets before the worker starts.
void SetupVocabularies::_start(const QString &doing, bool cancellable, std::function<VocabularyService::Outcome()> work,
                               std::function<void(const VocabularyService::Outcome &)> done)
{
    if (working())
        return;
    // Reset before the thread starts, or a cancel left from the last job would stop this one too.
    _cancelled = false;
    _done = 0;
    _total = 0;
    _whenDone = std::move(done);
    _doing->setText(doing + QStringLiteral("…"));
    // A range of 0 to 0 makes the bar show activity without a percentage, until a total is known.
    _progress->setRange(0, 0);
    _cancel->setVisible(cancellable);
    _cancel->setEnabled(cancellable);
    _working->show();
    _offer->setEnabled(false);
    for (QPushButton *b : _actions)
        b->setEnabled(false);
    // Numbers the job so that _ended() can tell a late call for an earlier job from the current
    // one.
    const int job = ++_job;
    // Placeholder cards draw text on the worker. The font database must be filled on this thread
    // first: Qt on Windows crashes filling it from another (the app's start fills it; this makes
    // sure of it).
    (void)QFontDatabase::families();
    // _outcome is written before _ended() is posted and read only after the join, so it needs no
    // lock. `work` is moved into the thread because this function returns while it is still
    // running.
    _worker = std::thread([this, job, work = std::move(work)] {
        _outcome = work();
        QMetaObject::invokeMethod(this, [this, job] { _ended(job); }, Qt::QueuedConnection);
    });
    emit workingChanged(true);
}

// The flag is lowered before the numbers are read. A count that arrives after that posts a new
// update; lowering it last could lose the final one.
void SetupVocabularies::_showProgress()
{
    _progressPosted = false;
    const int total = _total;
    // While the boards are read, how many pictures follow is not known yet.
    _progress->setRange(0, total);
    // The two numbers are stored one after the other by the worker, so they may be read from
    // different moments; the limit keeps the bar within its range.
    if (total > 0)
        _progress->setValue(std::min(int(_done), total));
}

// Reached from the queued call and from finishWork(), whichever comes first; the other finds
// nothing left to do. If finishWork() ended job 3 and job 4 has started, the queued _ended(3) is
// ignored because 3 is not the current number. With no new job, the thread is no longer joinable
// and that stops it.
void SetupVocabularies::_ended(int job)
{
    if (job != _job || !_worker.joinable())
        return;
    // Returns almost at once after the queued call, but blocks until the work is done when called
    // through finishWork().
    _worker.join();
    _working->hide();
    _offer->setEnabled(true);
    for (QPushButton *b : _actions)
        b->setEnabled(true);
    // The loop above enabled Remove as well; this disables it again on the built-in row.
    _removeButton->setEnabled(_list->currentRow() > 0);
    // Taken out and cleared before it runs, so a follow-up that starts another job does not have
    // its new function wiped.
    const auto whenDone = std::move(_whenDone);
    _whenDone = nullptr;
    whenDone(_outcome);
    // Sent last, so a listener finds the list and the report already up to date.
    emit workingChanged(false);
}

// Waits for the running job and handles its result before returning, without needing the event
// loop. Does nothing when no job runs.
void SetupVocabularies::finishWork() { _ended(_job); }

// Still waits for the worker and still reports the outcome. Only an import is given the flag; an
// export is written to its end.
void SetupVocabularies::stopWork()
{
    _cancelled = true;
    finishWork();
}

// Returns the line that says why the file cannot be read, which is also shown in the report, or an
// empty string once the offer is up. The import itself waits for the button in the offer.
QString SetupVocabularies::offerImport(const QString &file)
{
    if (const auto why = vocabulary::unreadable(file)) {
        const QString line = vocabulary::notImported(*why);
        _report(line, false);
        return line;
    }
    _offer->offer(file);
    return {};
}

// Joins name and language, so "My words" in "tamil" gives "My words-tamil.obz". A vocabulary's own
// language comes before the start language, which is used for the built-in one and where the
// listing gives none.
QString SetupVocabularies::exportName() const
{
    const QListWidgetItem *item = _list->currentItem();
    const QString name = item ? item->data(Qt::UserRole).toString() : QString();
    QString language = _startLanguage();
    if (!name.isEmpty()) {
        for (const VocabularyService::Listing &l : _vocabularies.list()) {
            if (l.name == name && !l.language.isEmpty())
                language = l.language;
        }
    }
    return fileNamePart((name.isEmpty() ? vocabulary::builtin : name) + u'-' + language) + QStringLiteral(".obz");
}

void SetupVocabularies::exportVocabulary(const QString &file)
{
    if (working() || !_list->currentItem())
        return;
    const QString name = _list->currentItem()->data(Qt::UserRole).toString();
    // The built-in vocabulary is written in the language the boards start in.
    const QString language = _startLanguage();
    // Name and language were copied above because the worker must not read the list or the form.
    // `false` hides Cancel: an export cannot be stopped from the window.
    _start(QStringLiteral("Exporting to %1").arg(QFileInfo(file).fileName()), false,
           [this, name, language, file] { return _vocabularies.exportFile(name, language, file); },
           [this](const VocabularyService::Outcome &outcome) { _report(outcome.text, outcome.ok); });
}

// Keeps pointers only, so what they point to must outlive this object's use of them. Until this is
// called, editVocabulary() does nothing; a null console is replaced there by one that drops its
// lines.
void SetupVocabularies::setEditing(Clock &clock, Console *console, TextToSpeechFactory *speech)
{
    _clock = &clock;
    _console = console;
    _speech = speech;
}

void SetupVocabularies::_askCopyName()
{
    if (working() || !_list->currentItem())
        return;
    const QString from = _list->currentItem()->data(Qt::UserRole).toString();
    const QString language =
        _startLanguage() == QLatin1String("tamil") ? QStringLiteral("Tamil") : QStringLiteral("English");
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("copyNameQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Make my own copy"));
    dialog->setLabelText(
        from.isEmpty() ? QStringLiteral("A name for your copy of the built-in %1 vocabulary:").arg(language)
                       : QStringLiteral("A name for your copy of “%1”:").arg(from));
    // Suggests "My English words" for the built-in vocabulary and "Animals copy" for one named
    // "Animals"; the caregiver can change it.
    dialog->setTextValue(from.isEmpty() ? QStringLiteral("My %1 words").arg(language)
                                        : from + QStringLiteral(" copy"));
    // Enter and Space never press a button in the set-up window: these are worked with Alt.
    dialog->setOkButtonText(QStringLiteral("&Make the copy"));
    dialog->setCancelButtonText(QStringLiteral("&Cancel"));
    // Emitted only when the dialog is accepted, so Cancel makes no copy.
    connect(dialog, &QInputDialog::textValueSelected, this, &SetupVocabularies::copyVocabulary);
    dialog->open();
}

// Copies the row selected at the time of the call, on the window's thread and without the progress
// row. The name is trimmed first, so " Home " is passed on as "Home".
void SetupVocabularies::copyVocabulary(const QString &name)
{
    if (working() || !_list->currentItem())
        return;
    const QString from = _list->currentItem()->data(Qt::UserRole).toString();
    const VocabularyService::Outcome outcome = _vocabularies.copy(from, _startLanguage(), name.trimmed());
    _refresh();
    // Selects the copy so that Adjust words works on it straight away. After a failure the earlier
    // selection stays.
    if (outcome.ok) {
        for (int i = 0; i < _list->count(); ++i) {
            if (_list->item(i)->data(Qt::UserRole).toString() == outcome.name)
                _list->setCurrentRow(i);
        }
    }
    _report(outcome.text, outcome.ok);
}

// Opens the selected vocabulary in its own editor window and returns while that is open. A draft
// is loaded first; if that fails, the reason goes into the report and no editor appears.
void SetupVocabularies::editVocabulary()
{
    if (working() || !_list->currentItem() || !_clock)
        return;
    const QString name = _list->currentItem()->data(Qt::UserRole).toString();
    if (name.isEmpty()) {
        _report(QStringLiteral(
                    "The built-in vocabulary is never changed: make your own copy of it, then change that."),
                false);
        return;
    }
    QString error;
    auto draft = _vocabularies.open(name, error);
    if (!draft) {
        _report(QStringLiteral("“%1” cannot be opened: %2").arg(name, error), false);
        return;
    }
    // Static because the editor is still open after this function returns and may go on using the
    // console.
    static NoConsole quiet;
    auto *editor = new VocabularyEditor(_vocabularies, std::move(*draft), *_clock,
                                        _console ? *_console : quiet, _speech, this);
    // With a parent the editor would be drawn inside this group box; the flag makes it a separate
    // window that this object still owns. Window modality blocks the set-up window until it
    // closes.
    editor->setWindowFlag(Qt::Window, true);
    editor->setWindowModality(Qt::WindowModal);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor may have changed what the list says about the vocabulary.
    connect(editor, &VocabularyEditor::saved, this, [this] { _refresh(); });
    editor->show();
}

void SetupVocabularies::_remove()
{
    if (!_list->currentItem())
        return;
    const QString name = _list->currentItem()->data(Qt::UserRole).toString();
    if (name.isEmpty())
        return;
    // The person's boards must never go empty under them: what is chosen, or saved, stays.
    if (!_usesOf(name).isEmpty()) {
        // Changing the combo box is not enough: the saved name counts until saved() is called, and
        // a name still shown on the boards counts until setShownNow() replaces it.
        _report(QStringLiteral("\"%1\" is in use; choose Built-in (or another) for its language and Save first.").arg(name),
                false);
        return;
    }
    // Nothing more is asked before removing. Once it has gone, _refresh() no longer finds the
    // selected name and moves the selection to the built-in row.
    const VocabularyService::Outcome outcome = _vocabularies.remove(name);
    _refresh();
    _report(outcome.text, outcome.ok);
}

} // namespace orvanel
