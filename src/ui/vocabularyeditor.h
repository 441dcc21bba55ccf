#pragma once

#include "vocabularydraft.h"

#include <QDialog>
#include <QLabel>

#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvanel {

class Clock;
class Console;
class TextToSpeech;
class TextToSpeechFactory;
class VocabularyService;

// Where a picture file can be dropped: shows the symbol's picture, and takes a file dropped on it.
class PictureDrop final : public QLabel
{
    Q_OBJECT
public:
    explicit PictureDrop(QWidget *parent = nullptr);

signals:
    void fileDropped(const QString &file);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The caregiver's editor of one personal vocabulary: its categories and their symbols, each
// symbol's spoken words, shown label and picture. Changes stay in the window, each undoable,
// until Save puts the whole vocabulary in place; Cancel drops them, after asking. Worked with
// mouse and keyboard, never scanned.
class VocabularyEditor final : public QDialog
{
    Q_OBJECT
public:
    // `speech` none: Try it is not offered.
    VocabularyEditor(VocabularyService &vocabularies, VocabularyDraft draft, Clock &clock, Console &console,
                     TextToSpeechFactory *speech, QWidget *parent = nullptr);
    ~VocabularyEditor() override;

    [[nodiscard]] const VocabularyDraft &draft() const { return _draft; }
    // Selects category `c` and its symbol `s` (-1: none).
    void select(int c, int s = -1);
    // What a picture file chosen or dropped does: the selected symbol takes it.
    void choosePicture(const QString &file);
    // Saves; when the vocabulary changed since it was opened, asks whose to keep.
    void save();
    // Asks before dropping changes.
    void reject() override;

signals:
    // The vocabulary was saved (or taken back as another saved it): its listing may have changed.
    void saved(const QString &name);

private:
    [[nodiscard]] int _category() const;
    [[nodiscard]] int _symbol() const;
    // Shows `why` when a change was refused, then the draft as it now is.
    void _apply(const QString &why);
    void _refresh();
    void _showSymbol();
    void _say(const QString &text, bool ok);
    void _ask(const QString &title, const QString &text, const QString &yes, const QString &no,
              std::function<void()> then);
    void _addCategory();
    void _removeCategory();
    void _addSymbol();
    void _removeSymbol();
    void _moveToCategory();
    void _tryIt();
    void _reopen();

    VocabularyService &_vocabularies;
    VocabularyDraft _draft;
    Clock &_clock;
    Console &_console;
    TextToSpeechFactory *_speech;
    std::shared_ptr<TextToSpeech> _tts;
    bool _refreshing = false;

    QListWidget *_categories;
    QLineEdit *_categoryName;
    QListWidget *_symbols;
    QLineEdit *_words;
    QLineEdit *_label;
    PictureDrop *_picture;
    QList<QWidget *> _symbolControls;
    QList<QWidget *> _categoryControls;
    QPushButton *_undo;
    QPushButton *_tryButton;
    QLabel *_status;
};

} // namespace orvanel
