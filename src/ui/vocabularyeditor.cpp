/*
 * Runs a dialog that edits one vocabulary draft through two lists, categories and symbols, and a
 * form for the chosen symbol. A handler hands the edit to the draft, which answers with an empty
 * string or the reason it refused; _apply shows that answer and rebuilds the widgets from the
 * draft, so a refused edit disappears from view. Rebuilding fires some of the same signals as the
 * user's own work, so _refreshing is set meanwhile and the handlers that test it do nothing.
 * Questions open without blocking and act later in a callback. save() writes the draft through the
 * service, and _reopen then replaces it with one read afresh.
 */
#include "vocabularyeditor.h"

#include "speaktext.h"
#include "texttospeech.h"
#include "vocabularyservice.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvanel {

namespace {

// The longest side of the picture preview; a smaller or larger picture is scaled until it fits
// this square.
constexpr int previewSide = 160;

// Gives the path only for exactly one URL that is a local file. No data, several files or a web
// address all give an empty string, which both drag handlers read as “not for us”.
QString localFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
        return {};
    return mime->urls().first().toLocalFile();
}

// The text carries the & that marks the Alt key, so the accessible name is passed apart, in plain
// words. The caller must put the button in a layout, which gives it a parent to own it.
QPushButton *button(const QString &text, const QString &name, const QString &accessible)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a text field
    // would then press one. Here Enter only finishes the field.
    b->setAutoDefault(false);
    return b;
}

} // namespace

PictureDrop::PictureDrop(QWidget *parent) : QLabel(parent)
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    // Fixed, so the form does not jump as pictures come and go: 160 + 8 = 168 a side leaves a few
    // pixels around the largest preview for the frame.
    setFixedSize(previewSide + 8, previewSide + 8);
    setFrameShape(QFrame::StyledPanel);
}

// Qt sends the drop only to a widget that accepted the drag, so a drag left unaccepted here shows
// as refused while it is still in the air.
void PictureDrop::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void PictureDrop::dropEvent(QDropEvent *event)
{
    const QString file = localFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(file);
}

// The services come as references or a plain pointer and are not owned, so they must outlive the
// window. The draft is moved into _draft first; the body has to read _draft, since the parameter
// is already emptied.
VocabularyEditor::VocabularyEditor(VocabularyService &vocabularies, VocabularyDraft draft, Clock &clock,
                                   Console &console, TextToSpeechFactory *speech, QWidget *parent)
    : QDialog(parent), _vocabularies(vocabularies), _draft(std::move(draft)), _clock(clock),
      _console(console), _speech(speech)
{
    setObjectName(QStringLiteral("VocabularyEditor"));
    setWindowTitle(QStringLiteral("Change the words of “%1”").arg(_draft.name()));
    setAccessibleName(windowTitle());
    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    // Categories: the list, its name, and what can be done to it.
    auto *categoryBox = new QGroupBox(QStringLiteral("Categories"));
    auto *categoryLayout = new QVBoxLayout(categoryBox);
    _categories = new QListWidget;
    _categories->setObjectName(QStringLiteral("categories"));
    _categories->setAccessibleName(QStringLiteral("Categories"));
    _categories->setAccessibleDescription(
        QStringLiteral("In the order the boards show them; drag one to move it"));
    // The list moves the dragged item by itself; the rowsMoved handler below then makes the same
    // move in the draft.
    _categories->setDragDropMode(QAbstractItemView::InternalMove);
    categoryLayout->addWidget(_categories, 1);
    auto *categoryForm = new QFormLayout;
    _categoryName = new QLineEdit;
    _categoryName->setObjectName(QStringLiteral("categoryName"));
    _categoryName->setAccessibleName(QStringLiteral("Category name"));
    auto *nameLabel = new QLabel(QStringLiteral("&Name:"));
    nameLabel->setBuddy(_categoryName);
    categoryForm->addRow(nameLabel, _categoryName);
    categoryLayout->addLayout(categoryForm);
    auto *categoryRow = new QHBoxLayout;
    QPushButton *addCategory = button(QStringLiteral("Add cate&gory"), QStringLiteral("addCategory"),
                                      QStringLiteral("Add a category"));
    QPushButton *removeCategory =
        button(QStringLiteral("Remove categor&y…"), QStringLiteral("removeCategory"),
               QStringLiteral("Remove the category and its symbols"));
    QPushButton *categoryUp =
        button(QStringLiteral("U&p"), QStringLiteral("categoryUp"), QStringLiteral("Move the category up"));
    QPushButton *categoryDown = button(QStringLiteral("&Down"), QStringLiteral("categoryDown"),
                                       QStringLiteral("Move the category down"));
    for (QPushButton *b : {addCategory, removeCategory, categoryUp, categoryDown})
        categoryRow->addWidget(b);
    categoryLayout->addLayout(categoryRow);
    columns->addWidget(categoryBox, 1);
    // Enabled only while a category is chosen. “Add category” is left out because it must work in
    // a vocabulary that has none yet.
    _categoryControls = {_categoryName, removeCategory, categoryUp, categoryDown};

    // The chosen category's symbols.
    auto *symbolBox = new QGroupBox(QStringLiteral("Symbols"));
    auto *symbolLayout = new QVBoxLayout(symbolBox);
    _symbols = new QListWidget;
    _symbols->setObjectName(QStringLiteral("symbols"));
    _symbols->setAccessibleName(QStringLiteral("Symbols of the category"));
    _symbols->setAccessibleDescription(
        QStringLiteral("In the order the board shows them; drag one to move it"));
    _symbols->setDragDropMode(QAbstractItemView::InternalMove);
    symbolLayout->addWidget(_symbols, 1);
    auto *symbolRow = new QHBoxLayout;
    QPushButton *addSymbol =
        button(QStringLiteral("&Add symbol"), QStringLiteral("addSymbol"), QStringLiteral("Add a symbol"));
    QPushButton *removeSymbol = button(QStringLiteral("Re&move symbol…"), QStringLiteral("removeSymbol"),
                                       QStringLiteral("Remove the symbol"));
    QPushButton *symbolUp = button(QStringLiteral("&Earlier"), QStringLiteral("symbolUp"),
                                   QStringLiteral("Move the symbol earlier"));
    QPushButton *symbolDown = button(QStringLiteral("Late&r"), QStringLiteral("symbolDown"),
                                     QStringLiteral("Move the symbol later"));
    QPushButton *moveTo = button(QStringLiteral("Mo&ve to category…"), QStringLiteral("moveToCategory"),
                                 QStringLiteral("Move the symbol to another category"));
    for (QPushButton *b : {addSymbol, removeSymbol, symbolUp, symbolDown, moveTo})
        symbolRow->addWidget(b);
    symbolLayout->addLayout(symbolRow);
    columns->addWidget(symbolBox, 1);

    // The chosen symbol.
    auto *detailBox = new QGroupBox(QStringLiteral("Symbol"));
    auto *detail = new QFormLayout(detailBox);
    _words = new QLineEdit;
    _words->setObjectName(QStringLiteral("words"));
    _words->setAccessibleName(QStringLiteral("Words spoken"));
    auto *wordsLabel = new QLabel(QStringLiteral("&Words spoken:"));
    wordsLabel->setBuddy(_words);
    detail->addRow(wordsLabel, _words);
    _label = new QLineEdit;
    _label->setObjectName(QStringLiteral("label"));
    _label->setAccessibleName(QStringLiteral("Label shown"));
    _label->setAccessibleDescription(QStringLiteral("Empty: the card shows the words spoken"));
    _label->setPlaceholderText(QStringLiteral("as the words"));
    auto *labelLabel = new QLabel(QStringLiteral("&Label shown:"));
    labelLabel->setBuddy(_label);
    detail->addRow(labelLabel, _label);
    _picture = new PictureDrop;
    _picture->setObjectName(QStringLiteral("picture"));
    _picture->setAccessibleName(QStringLiteral("Picture"));
    _picture->setAccessibleDescription(QStringLiteral("Drop a picture file here to use it"));
    detail->addRow(QStringLiteral("Picture:"), _picture);
    auto *pictureRow = new QHBoxLayout;
    QPushButton *choose = button(QStringLiteral("&Choose picture…"), QStringLiteral("choosePicture"),
                                 QStringLiteral("Choose a picture file for the symbol"));
    QPushButton *noPicture = button(QStringLiteral("No p&icture"), QStringLiteral("noPicture"),
                                    QStringLiteral("Use a plain card with the label instead of a picture"));
    pictureRow->addWidget(choose);
    pictureRow->addWidget(noPicture);
    detail->addRow(pictureRow);
    _tryButton = button(QStringLiteral("&Try it"), QStringLiteral("tryIt"),
                        QStringLiteral("Try it: speak the words as the app will"));
    _tryButton->setVisible(_speech != nullptr);
    detail->addRow(_tryButton);
    columns->addWidget(detailBox, 1);
    // Enabled only while a symbol is chosen. “Add symbol” is left out, as it is needed in a
    // category that is still empty; _addSymbol itself checks that there is a category.
    _symbolControls = {_words,     _label,       _picture, choose,     noPicture,
                       _tryButton, removeSymbol, symbolUp, symbolDown, moveTo};

    _status = new QLabel;
    _status->setObjectName(QStringLiteral("editorStatus"));
    _status->setAccessibleName(QStringLiteral("Status"));
    // Messages quote names and words the user typed; as plain text, a “<” in them is shown and not
    // read as markup.
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    outer->addWidget(_status);
    auto *bottom = new QHBoxLayout;
    _undo = button(QStringLiteral("&Undo"), QStringLiteral("undo"), QStringLiteral("Undo the last change"));
    // Ctrl+Z as well as Alt+U; in a text field it undoes the typing first.
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    // Goes through the button and not straight to the draft: click() does nothing on a disabled
    // button, so the key is idle when there is nothing to undo.
    connect(undoKey, &QShortcut::activated, _undo, &QPushButton::click);
    QPushButton *saveButton =
        button(QStringLiteral("&Save"), QStringLiteral("save"), QStringLiteral("Save the vocabulary"));
    QPushButton *cancel = button(QStringLiteral("Cancel"), QStringLiteral("cancel"),
                                 QStringLiteral("Cancel: close without saving the changes"));
    bottom->addWidget(_undo);
    bottom->addStretch();
    bottom->addWidget(saveButton);
    bottom->addWidget(cancel);
    outer->addLayout(bottom);

    // The keyboard goes through the window as it reads: categories, symbols, the symbol, then
    // Undo, Save and Cancel.
    QWidget *previous = _categories;
    for (QWidget *next : std::initializer_list<QWidget *>{
             _categoryName, addCategory, removeCategory, categoryUp, categoryDown, _symbols, addSymbol,
             removeSymbol, symbolUp, symbolDown, moveTo, _words, _label, choose, noPicture, _tryButton, _undo,
             saveButton, cancel}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // A new category changes the symbol list, the name field and the form, so everything is
    // rebuilt. The symbol row number is kept where it fits: coming from row 5 to a category of
    // three symbols lands on row 2.
    connect(_categories, &QListWidget::currentRowChanged, this, [this] {
        if (!_refreshing)
            _refresh();
    });
    // The lists stay as they are when another symbol is chosen, so filling the form again is
    // enough.
    connect(_symbols, &QListWidget::currentRowChanged, this, [this] {
        if (!_refreshing)
            _showSymbol();
    });
    connect(_categories->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                if (_refreshing)
                    return;
                // Qt gives the target as the row the item goes in front of, counted before the
                // move. Dragging row 1 below row 3 reports 4, and once row 1 is taken out the item
                // stands at 3. Dragging upwards, from 3 to before 1, reports 1 and needs no
                // correction.
                const int to = row > start ? row - 1 : row;
                // The draft is changed at once, while the rows still mean what the signal said;
                // only the redrawing waits.
                const QString why = _draft.moveCategory(start, to);
                // The list moved the item itself; the draft's order is shown again as it is.
                QMetaObject::invokeMethod(
                    this,
                    [this, to, why] {
                        _apply(why);
                        select(why.isEmpty() ? to : _category());
                    },
                    Qt::QueuedConnection);
            });
    connect(_symbols->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                if (_refreshing)
                    return;
                const int to = row > start ? row - 1 : row;
                // The category is read now and carried into the queued call, so the selection
                // returns to the category the drag happened in.
                const int c = _category();
                const QString why = _draft.moveSymbol(c, start, to);
                QMetaObject::invokeMethod(
                    this,
                    [this, c, to, why] {
                        _apply(why);
                        select(c, why.isEmpty() ? to : _symbol());
                    },
                    Qt::QueuedConnection);
            });
    // editingFinished comes on Enter and when the field loses the focus. A refused name does not
    // stay in the field: _apply fills it again from the draft.
    connect(_categoryName, &QLineEdit::editingFinished, this, [this] {
        if (_category() >= 0 && !_refreshing)
            _apply(_draft.renameCategory(_category(), _categoryName->text()));
    });
    // The index is read when the signal comes, so the text goes to the symbol chosen at that
    // moment. While _refreshing is set the text is ignored, as the code and not the user is
    // changing the form.
    connect(_words, &QLineEdit::editingFinished, this, [this] {
        if (_symbol() >= 0 && !_refreshing)
            _apply(_draft.setWords(_category(), _symbol(), _words->text()));
    });
    connect(_label, &QLineEdit::editingFinished, this, [this] {
        if (_symbol() >= 0 && !_refreshing)
            _apply(_draft.setLabel(_category(), _symbol(), _label->text()));
    });
    connect(addCategory, &QPushButton::clicked, this, &VocabularyEditor::_addCategory);
    connect(removeCategory, &QPushButton::clicked, this, &VocabularyEditor::_removeCategory);
    connect(categoryUp, &QPushButton::clicked, this, [this] {
        const int c = _category();
        _apply(_draft.moveCategory(c, c - 1));
        // From row 2 the selection follows to row 1; from row 0 there is nowhere to go and it
        // stays at 0.
        select(qMax(0, c - 1));
    });
    // The answer is kept because it is needed twice: _apply shows it, and the selection follows
    // the category to c + 1 only if the move was made.
    connect(categoryDown, &QPushButton::clicked, this, [this] {
        const int c = _category();
        const QString why = _draft.moveCategory(c, c + 1);
        _apply(why);
        select(why.isEmpty() ? c + 1 : c);
    });
    connect(addSymbol, &QPushButton::clicked, this, &VocabularyEditor::_addSymbol);
    connect(removeSymbol, &QPushButton::clicked, this, &VocabularyEditor::_removeSymbol);
    connect(symbolUp, &QPushButton::clicked, this, [this] {
        const int c = _category(), s = _symbol();
        const QString why = _draft.moveSymbol(c, s, s - 1);
        _apply(why);
        select(c, why.isEmpty() ? s - 1 : s);
    });
    connect(symbolDown, &QPushButton::clicked, this, [this] {
        const int c = _category(), s = _symbol();
        const QString why = _draft.moveSymbol(c, s, s + 1);
        _apply(why);
        select(c, why.isEmpty() ? s + 1 : s);
    });
    connect(moveTo, &QPushButton::clicked, this, &VocabularyEditor::_moveToCategory);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Choose a picture"), {},
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg);;All files (*)"));
        if (!file.isEmpty())
            choosePicture(file);
    });
    connect(_picture, &PictureDrop::fileDropped, this, &VocabularyEditor::choosePicture);
    connect(noPicture, &QPushButton::clicked, this, [this] {
        if (_symbol() >= 0)
            _apply(_draft.clearPicture(_category(), _symbol()));
    });
    connect(_tryButton, &QPushButton::clicked, this, &VocabularyEditor::_tryIt);
    connect(_undo, &QPushButton::clicked, this, [this] {
        // Both rows are read before the undo, which may take the chosen category away. Undoing the
        // addition of a fourth category leaves three, so row 3 becomes row 2.
        const int c = _category(), s = _symbol();
        const QString what = _draft.undo();
        _refresh();
        select(qMin(c, int(_draft.categories().size()) - 1), s);
        // Said last and only if something was undone; neither _refresh nor select touches the
        // status line.
        if (!what.isEmpty())
            _say(QStringLiteral("Undone: %1.").arg(what), true);
    });
    connect(saveButton, &QPushButton::clicked, this, &VocabularyEditor::save);
    connect(cancel, &QPushButton::clicked, this, &VocabularyEditor::reject);

    resize(1100, 640);
    _refresh();
    // _refresh has chosen the first category but leaves no symbol chosen, since none was before;
    // this opens the first symbol as well. In an empty vocabulary both rows stay unset and the
    // controls disabled.
    select(0, 0);
}

VocabularyEditor::~VocabularyEditor()
{
    // Hiding the window as it goes takes the focus out of a field, which would apply its text to
    // a draft that is already gone.
    for (QLineEdit *field : {_categoryName, _words, _label})
        field->disconnect(this);
}

// Checks the list's row against the draft and not against the list: a row the draft no longer has
// counts as none, -1, so a caller that tests for -1 can use the result as an index.
int VocabularyEditor::_category() const
{
    const int c = _categories->currentRow();
    return c >= 0 && c < _draft.categories().size() ? c : -1;
}

// Only means something while the symbol list shows the chosen category, which _refresh sees to. A
// symbol without a category cannot be chosen, so testing this for -1 covers both.
int VocabularyEditor::_symbol() const
{
    const int c = _category();
    const int s = _symbols->currentRow();
    return c >= 0 && s >= 0 && s < _draft.category(c).symbols.size() ? s : -1;
}

// The order matters: the category row first, then _refresh to fill the symbol list for it, and
// only then the symbol row, which would otherwise be looked up among the old category's symbols.
void VocabularyEditor::select(int c, int s)
{
    _refreshing = true;
    _categories->setCurrentRow(c);
    _refreshing = false;
    _refresh();
    // Set again because _refresh turns the flag off when it ends.
    _refreshing = true;
    _symbols->setCurrentRow(s);
    _refreshing = false;
    _showSymbol();
}

// The text goes into the accessible description too, because the accessible name is fixed as
// “Status” and would hide it from a screen reader. An empty style sheet takes the red of an
// earlier refusal away.
void VocabularyEditor::_say(const QString &text, bool ok)
{
    _status->setText(text);
    _status->setStyleSheet(ok ? QString() : QStringLiteral("color: #b71c1c; font-weight: bold;"));
    _status->setAccessibleDescription(text);
}

// The draft has been changed, or has refused, before this runs, as callers pass its answer as the
// argument. An empty answer means done and clears the status line, so a message about success must
// be set after this call.
void VocabularyEditor::_apply(const QString &why)
{
    if (!why.isEmpty())
        _say(why, false);
    else
        _say({}, true);
    const int s = _symbols->currentRow();
    _refresh();
    _refreshing = true;
    // After a removal the row may be past the end: row 4 with four symbols left becomes 3, and
    // with none left it becomes -1, no symbol.
    _symbols->setCurrentRow(qMin(s, _symbols->count() - 1));
    _refreshing = false;
    _showSymbol();
}

// Both lists as the draft has them, keeping the rows chosen.
void VocabularyEditor::_refresh()
{
    // Clearing and filling the lists changes their current rows, and without the flag those
    // signals would call this method again from within itself.
    _refreshing = true;
    // Both rows are read before clear() throws them away. The category is cut to the last one the
    // draft has, or to -1 when it has none.
    const int c = qMin(_categories->currentRow(), int(_draft.categories().size()) - 1);
    const int s = _symbols->currentRow();
    _categories->clear();
    for (const auto &category : _draft.categories())
        _categories->addItem(QStringLiteral("%1 (%2)").arg(category.name).arg(category.symbols.size()));
    // A draft with categories always ends up with one chosen: -1 is raised to 0. With no
    // categories c is -1 already and stays so. This must come before the symbols are filled, since
    // _category() reads this row.
    _categories->setCurrentRow(qMax(c, _draft.categories().isEmpty() ? -1 : 0));
    _symbols->clear();
    if (_category() >= 0) {
        _categoryName->setText(_draft.category(_category()).name);
        for (const auto &symbol : _draft.category(_category()).symbols) {
            // With a label the row shows both, for example “Mum (says “mother”)”; without one the
            // card shows the words, so they stand alone.
            const QString text = symbol.label.isEmpty()
                                     ? symbol.words
                                     : QStringLiteral("%1 (says “%2”)").arg(symbol.label, symbol.words);
            _symbols->addItem(text);
        }
        _symbols->setCurrentRow(qMin(s, _symbols->count() - 1));
    } else {
        _categoryName->clear();
    }
    // Disabling a field that has the focus makes it lose it and may fire editingFinished, so this
    // too stays under the flag.
    for (QWidget *w : std::as_const(_categoryControls))
        w->setEnabled(_category() >= 0);
    _undo->setEnabled(_draft.canUndo());
    _undo->setToolTip(_draft.canUndo() ? QStringLiteral("Undo: %1").arg(_draft.undoText()) : QString());
    // Both texts go into one arg() call, so a “%1” inside the vocabulary's name is not taken for a
    // place to fill in. The star marks unsaved changes.
    setWindowTitle(QStringLiteral("%1Change the words of “%2”")
                       .arg(_draft.isDirty() ? QStringLiteral("* ") : QString(), _draft.name()));
    _refreshing = false;
    _showSymbol();
}

// Fills the form from the draft and never from what is typed, so text the draft has not yet taken
// is lost here; save and _tryIt hand it over first.
void VocabularyEditor::_showSymbol()
{
    const int c = _category(), s = _symbol();
    _refreshing = true;
    for (QWidget *w : std::as_const(_symbolControls))
        w->setEnabled(s >= 0);
    if (s < 0) {
        _words->clear();
        _label->clear();
        _picture->clear();
        _picture->setText(QStringLiteral("No symbol chosen"));
        _refreshing = false;
        return;
    }
    // A reference into the draft, good only until the draft next changes; nothing below changes
    // it.
    const VocabularyDraft::Symbol &symbol = _draft.symbol(c, s);
    _words->setText(symbol.words);
    _label->setText(symbol.label);
    QPixmap pixmap;
    QString what;
    // A stored picture is read from its file, a newly chosen one from the bytes held in the draft
    // until saving, and a card is drawn by the service from the text shown, so it follows the
    // label or words.
    switch (symbol.picture) {
    case VocabularyDraft::Picture::Stored:
        pixmap.load(_draft.picturePath(symbol));
        what = QStringLiteral("the stored picture");
        break;
    case VocabularyDraft::Picture::New:
        pixmap.loadFromData(*symbol.png);
        what = QStringLiteral("the picture chosen");
        break;
    case VocabularyDraft::Picture::Card:
        pixmap.loadFromData(_vocabularies.card(symbol.shown()));
        what = QStringLiteral("a plain card with the label");
        break;
    }
    // Also reached when a file is missing or its data cannot be read: loading then leaves the
    // pixmap null, and the form says so instead of failing.
    if (pixmap.isNull()) {
        _picture->clear();
        _picture->setText(QStringLiteral("No picture"));
    } else {
        // The shape is kept and the longer side made 160, so a picture of 800 by 400 is shown as
        // 160 by 80.
        _picture->setPixmap(
            pixmap.scaled(previewSide, previewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Tells a screen reader which kind of picture is shown, which the preview alone cannot.
    _picture->setAccessibleDescription(QStringLiteral("Shows %1. Drop a picture file here to use it")
                                           .arg(pixmap.isNull() ? QStringLiteral("no picture") : what));
    _refreshing = false;
}

// The file dialog and the drop both end here. The service turns the file into picture bytes; empty
// bytes mean it failed, with the reason in why, and the draft is left untouched.
void VocabularyEditor::choosePicture(const QString &file)
{
    const int c = _category(), s = _symbol();
    if (s < 0)
        return;
    QString why;
    QByteArray png = _vocabularies.pictureFromFile(file, why);
    if (png.isEmpty()) {
        // The symbol's text is cut to 80 characters so that a long sentence does not push the
        // reason out of sight.
        _say(QStringLiteral("Picture of \"%1\": %2; the picture was not changed.")
                 .arg(_draft.symbol(c, s).shown().left(80), why),
             false);
        return;
    }
    _apply(_draft.setPicture(c, s, std::move(png)));
}

// Returns at once, before there is an answer, so whatever depends on a yes belongs in then. The
// open box blocks input to the editor, which keeps the rows that callers captured valid until the
// answer.
void VocabularyEditor::_ask(const QString &title, const QString &text, const QString &yes, const QString &no,
                            std::function<void()> then)
{
    auto *question = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("editorQuestion"));
    question->setTextFormat(Qt::PlainText);
    // open() does not wait, so no caller is left to delete the box; it deletes itself on closing.
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *accept = question->addButton(yes, QMessageBox::AcceptRole);
    accept->setObjectName(QStringLiteral("yes"));
    QPushButton *keep = question->addButton(no, QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("no"));
    // Escape and the box's close button count as no, so then runs only when yes itself is pressed.
    question->setEscapeButton(keep);
    for (QPushButton *b : {accept, keep})
        b->setAutoDefault(false);
    connect(question, &QMessageBox::buttonClicked, this,
            [accept, then = std::move(then)](QAbstractButton *clicked) {
                if (clicked == accept)
                    then();
            });
    question->open();
    // The focus starts on the answer that changes nothing.
    keep->setFocus();
}

void VocabularyEditor::_addCategory()
{
    QString name = QStringLiteral("New category");
    // The loop's test does the adding, and an empty answer ends it. If “New category” is refused,
    // the body makes the name “New category 2” and the next test tries that. It gives up after
    // “New category 999”, so a draft that refuses for another reason cannot keep it running.
    for (int n = 2; !_draft.addCategory(name).isEmpty() && n < 1000; ++n)
        name = QStringLiteral("New category %1").arg(n);
    _apply({});
    select(int(_draft.categories().size()) - 1);
    _categoryName->setFocus();
    // The name is selected whole, so typing replaces it; leaving the field then renames the
    // category like any other edit.
    _categoryName->selectAll();
}

void VocabularyEditor::_removeCategory()
{
    const int c = _category();
    if (c < 0)
        return;
    // Used only to word the question. The callback takes the index instead, because a reference
    // into the draft might not last until the answer.
    const auto &category = _draft.category(c);
    const qsizetype n = category.symbols.size();
    const QString with = n == 0   ? QStringLiteral("It has no symbols.")
                         : n == 1 ? QStringLiteral("Its 1 symbol goes with it.")
                                  : QStringLiteral("Its %1 symbols go with it.").arg(n);
    _ask(QStringLiteral("Remove a category?"),
         QStringLiteral("Remove the category “%1”? %2").arg(category.name, with),
         QStringLiteral("&Remove it"), QStringLiteral("&Keep it"), [this, c] {
             _apply(_draft.removeCategory(c));
             // Keeping the index shows the category that moved up into the gap. Removing the last
             // of four gives 2, and removing the only one gives -1.
             select(qMin(c, int(_draft.categories().size()) - 1), 0);
         });
}

void VocabularyEditor::_addSymbol()
{
    const int c = _category();
    if (c < 0)
        return;
    _apply(_draft.addSymbol(c, QStringLiteral("new word")));
    // Goes to the last row, where the new symbol stands, ready for its words to be typed over “new
    // word”.
    select(c, int(_draft.category(c).symbols.size()) - 1);
    _words->setFocus();
    _words->selectAll();
}

void VocabularyEditor::_removeSymbol()
{
    const int c = _category(), s = _symbol();
    if (s < 0)
        return;
    _ask(QStringLiteral("Remove a symbol?"),
         QStringLiteral("Remove “%1” from “%2”?").arg(_draft.symbol(c, s).shown(), _draft.category(c).name),
         QStringLiteral("&Remove it"), QStringLiteral("&Keep it"), [this, c, s] {
             _apply(_draft.removeSymbol(c, s));
             // The next symbol takes the removed one's place. With three symbols, removing row 2
             // leaves row 1 chosen; removing the only one leaves none.
             select(c, qMin(s, int(_draft.category(c).symbols.size()) - 1));
         });
}

void VocabularyEditor::_moveToCategory()
{
    const int c = _category(), s = _symbol();
    if (s < 0)
        return;
    // The symbol's own category is left out, so positions in this list are not the draft's: from
    // the second of A, B and C the list is A, C, where C is at 1 but is category 2. The answer is
    // therefore looked up by name.
    QStringList others;
    for (int i = 0; i < _draft.categories().size(); ++i) {
        if (i != c)
            others.append(_draft.category(i).name);
    }
    if (others.isEmpty()) {
        _say(QStringLiteral("There is no other category to move it to."), false);
        return;
    }
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("moveToQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Move to category"));
    dialog->setLabelText(QStringLiteral("Move “%1” to:").arg(_draft.symbol(c, s).shown()));
    dialog->setComboBoxItems(others);
    // Not editable, so the name that comes back is one of those offered.
    dialog->setComboBoxEditable(false);
    // Enter and Space never press a button in the set-up window: these are worked with Alt.
    dialog->setOkButtonText(QStringLiteral("&Move it"));
    dialog->setCancelButtonText(QStringLiteral("&Keep it here"));
    connect(dialog, &QInputDialog::textValueSelected, this, [this, c, s](const QString &name) {
        for (int to = 0; to < _draft.categories().size(); ++to) {
            if (_draft.category(to).name == name) {
                _apply(_draft.moveSymbolTo(c, s, to));
                // Stays in the category the symbol left, on its next symbol, so several can be
                // moved one after another.
                select(c, qMin(s, int(_draft.category(c).symbols.size()) - 1));
                _say(QStringLiteral("Moved to “%1”.").arg(name), true);
                return;
            }
        }
    });
    dialog->open();
}

void VocabularyEditor::_tryIt()
{
    const int c = _category(), s = _symbol();
    if (s < 0 || !_speech)
        return;
    // What is typed and not yet taken is what the caregiver means to hear.
    if (_words->text() != _draft.symbol(c, s).words)
        _apply(_draft.setWords(c, s, _words->text()));
    // Created at the first try and kept for later ones; an editor in which nothing is tried never
    // starts speech.
    if (!_tts)
        _tts = _speech->create();
    // Taken from the draft and not from the field: if the draft refused what was typed, the words
    // it kept are spoken.
    const QString words = _draft.symbol(c, s).words;
    const bool tamil = _draft.language() == QLatin1String("tamil");
    speakText(
        {_tts, _clock, _console, *this, tamil ? QStringLiteral("ta-IN") : QStringLiteral("en-US"),
         [this, tamil] {
             _say(QStringLiteral("There is no %1 voice on this computer: the app cannot speak these words.")
                      .arg(tamil ? QStringLiteral("Tamil") : QStringLiteral("English")),
                  false);
         },
         [this, words] { _say(QStringLiteral("Speaking “%1”.").arg(words), true); }},
        words);
}

// Gives the editor a draft that matches what is stored, after a save or when the other writer's
// version is kept. If reading fails, the present draft stays.
void VocabularyEditor::_reopen()
{
    QString error;
    auto reopened = _vocabularies.open(_draft.name(), error);
    if (!reopened) {
        _say(QStringLiteral("“%1” cannot be read again: %2").arg(_draft.name(), error), false);
        return;
    }
    const int c = _category(), s = _symbol();
    // The old draft goes with its undo steps, so what was done before cannot be undone afterwards.
    // The rows were read first, and the category is cut below because the version read may have
    // fewer.
    _draft = std::move(*reopened);
    _refresh();
    select(qMin(c, int(_draft.categories().size()) - 1), s);
}

// Saves without overwriting first, and asks only if the vocabulary has changed since it was
// opened; any other failure is just shown and the draft kept for another try. The window stays
// open after saving.
void VocabularyEditor::save()
{
    // A field still being typed in is part of what is saved.
    if (_symbol() >= 0) {
        (void)_draft.setWords(_category(), _symbol(), _words->text());
        (void)_draft.setLabel(_category(), _symbol(), _label->text());
    }
    if (_category() >= 0)
        (void)_draft.renameCategory(_category(), _categoryName->text());
    // Used by the conflict question's button. It is copied into that connection, as the question
    // is answered after save() has returned, so it may capture this but no locals.
    const auto saveWith = [this](bool overwrite) {
        const VocabularyService::Saved result = _vocabularies.save(_draft, overwrite);
        if (result.ok()) {
            _reopen();
            _say(result.text, true);
            emit saved(_draft.name());
            return true;
        }
        _say(result.text, false);
        return false;
    };
    // Not done through saveWith, because the kind of failure is needed below and the lambda only
    // tells whether it worked.
    const VocabularyService::Saved first = _vocabularies.save(_draft, false);
    if (first.ok()) {
        _reopen();
        _say(first.text, true);
        // Sent after _reopen, so a listener that calls draft() gets the one just read back.
        emit saved(_draft.name());
        return;
    }
    _say(first.text, false);
    if (first.result != VocabularyService::Saved::Result::ChangedSinceOpened)
        return;
    // Two writers: neither's work goes unasked.
    auto *question =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("The vocabulary changed"),
                        first.text + QStringLiteral(" Save yours over it, keep theirs (dropping the "
                                                    "changes made here), or go back to editing?"),
                        QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("conflictQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *mine = question->addButton(QStringLiteral("Save &mine over it"), QMessageBox::AcceptRole);
    mine->setObjectName(QStringLiteral("overwrite"));
    QPushButton *theirs = question->addButton(QStringLiteral("Keep &theirs"), QMessageBox::DestructiveRole);
    theirs->setObjectName(QStringLiteral("keepTheirs"));
    QPushButton *back = question->addButton(QStringLiteral("&Go back to editing"), QMessageBox::RejectRole);
    back->setObjectName(QStringLiteral("goBack"));
    // Escape goes back to editing: neither version is written or dropped without its own button
    // being pressed.
    question->setEscapeButton(back);
    for (QPushButton *b : {mine, theirs, back})
        b->setAutoDefault(false);
    connect(question, &QMessageBox::buttonClicked, this,
            [this, mine, theirs, saveWith](QAbstractButton *clicked) {
                if (clicked == mine) {
                    (void)saveWith(true);
                } else if (clicked == theirs) {
                    // Reading the stored version again is all it takes to keep theirs; the changes
                    // made here go with the draft it replaces. “Go back” has no branch, as the
                    // draft is still as it was.
                    _reopen();
                    _say(QStringLiteral("Showing “%1” as it was saved elsewhere.").arg(_draft.name()), true);
                    emit saved(_draft.name());
                }
            });
    question->open();
    back->setFocus();
}

// Cancel, Escape and closing the window all come through here. While the question is open the
// dialog stays visible, which makes Qt ignore the close.
void VocabularyEditor::reject()
{
    if (!_draft.isDirty()) {
        QDialog::reject();
        return;
    }
    // The callback calls QDialog's own reject(); calling this one would find the draft still
    // changed and ask again without end.
    _ask(QStringLiteral("Drop the changes?"),
         QStringLiteral("The changes to “%1” are not saved. Close and drop them?").arg(_draft.name()),
         QStringLiteral("&Drop them"), QStringLiteral("&Keep editing"), [this] { QDialog::reject(); });
}

} // namespace orvanel
