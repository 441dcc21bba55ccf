/*
 * Drives the vocabulary editor dialog as a user would, by clicking buttons and filling fields
 * found by object name, and compares the editor's draft in memory with the catalogue on disk.
 * init() makes a store in a temporary folder, copies the English vocabulary there as "Mine"
 * through the service and shows an editor on a draft of it. cleanup() drops the editor before the
 * next init() replaces what it was given. Because editor, service and store meet in the same
 * folder, a second draft opened through the service can play another writer.
 */
#include "fakespeech.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "storevocabularyservice.h"
#include "testmain.h"
#include "testpictures.h"
#include "vocabularyeditor.h"
#include "vocabularystore.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

class TestVocabularyEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editTryItUndoAndSave();
    void removingAsksFirstAndSaysWhatGoes();
    void cancelWithChangesAsks();
    void aSaveOverAnotherWritersAsksWhoseToKeep();
    void everyControlIsNamedForAScreenReader();

private:
    // A missing control ends the whole run through qFatal, so callers can use the pointer without
    // a check. The lookup needs the type to match as well as the object name.
    template <typename T> T *_control(const char *name)
    {
        auto *c = _editor->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Handles pending events after the click, so that work the editor has queued for the event
    // loop is done before the caller looks at the result.
    void _click(const char *name)
    {
        _control<QAbstractButton>(name)->click();
        QCoreApplication::processEvents();
    }
    // setText() does not emit editingFinished(), so the signal is emitted by hand, as if the user
    // had left the field. Without it a slot waiting for the end of the edit would not run.
    void _type(const char *field, const QString &text)
    {
        auto *edit = _control<QLineEdit>(field);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Answers the question the editor asks with the button named `answer`.
    bool _answer(const char *question, const char *answer)
    {
        // A hidden box counts as no question: a box that is already closed can still be a child of
        // the editor until it is deleted.
        auto *box = _editor->findChild<QMessageBox *>(QLatin1String(question));
        if (!box || !box->isVisible())
            return false;
        box->findChild<QAbstractButton *>(QLatin1String(answer))->click();
        QCoreApplication::processEvents();
        // The processEvents() call does not carry out deleteLater() requests here, so they are
        // sent by hand. Otherwise an answered box could still be found under its name when the
        // next question is looked up. Pointers to the box must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // Opens the file anew at each call, so it shows what is on disk at that moment. A file that
    // cannot be opened gives empty bytes, in which contains() finds nothing.
    [[nodiscard]] QByteArray _storedCatalogue() const
    {
        QFile in(_store->folder(QStringLiteral("Mine")) + QStringLiteral("/catalogue.json"));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VocabularyStore> _store;
    std::unique_ptr<StoreVocabularyService> _service;
    ManualClock _clock;
    RecordingConsole _console;
    FakeSpeech _speech;
    // Declared last and so destroyed first: it is built on references to the service, the clock
    // and the console and a pointer to the speech, which must outlive it.
    std::unique_ptr<VocabularyEditor> _editor;
};

void TestVocabularyEditor::init()
{
    // Replacing the previous test's QTemporaryDir also removes its folder, so no vocabulary is
    // carried from one test to the next.
    _dir = std::make_unique<QTemporaryDir>();
    const QString root = _dir->path() + QStringLiteral("/vocabularies");
    _store = std::make_unique<VocabularyStore>(root);
    _service = std::make_unique<StoreVocabularyService>(root, QStringLiteral(ORVANEL_DATA_DIR));
    // Service and store are given the same root, so what the service copies or saves is what
    // _storedCatalogue() reads through the store.
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Mine")).ok);
    QString error;
    auto draft = _service->open(QStringLiteral("Mine"), error);
    QVERIFY2(draft, qPrintable(error));
    _speech.autoAnswer = true;
    _editor = std::make_unique<VocabularyEditor>(*_service, std::move(*draft), _clock, _console, &_speech);
    _editor->show();
}

void TestVocabularyEditor::cleanup()
{
    // The editor has to go here, since init() replaces the service before it replaces the editor,
    // and an old editor would then hold a reference to a destroyed service.
    _editor.reset();
}

void TestVocabularyEditor::editTryItUndoAndSave()
{
    _editor->select(0, 0);
    _type("words", QStringLiteral("yes please"));
    QCOMPARE(_editor->draft().symbol(0, 0).words, QStringLiteral("yes please"));
    _type("label", QStringLiteral("YES"));

    // Try it speaks the words, not the label, in the vocabulary's language, as the boards do.
    _click("tryIt");
    // Polls, because speaking may take more turns of the event loop than _click() runs. The
    // language and the rate are looked for once the words are known to have been spoken.
    QTRY_VERIFY(_speech.calls.contains(QStringLiteral("speak yes please")));
    QVERIFY(_speech.calls.contains(QStringLiteral("setLanguage en-US")));
    QVERIFY(_speech.calls.contains(QStringLiteral("setSpeechRate 0.5")));

    _click("addSymbol");
    const int added = int(_editor->draft().category(0).symbols.size()) - 1;
    // The new symbol goes to the end of the category and becomes the current row. The words typed
    // next depend on this: with the old row still current they would overwrite "yes please".
    QCOMPARE(_control<QListWidget>("symbols")->currentRow(), added);
    _type("words", QStringLiteral("Grandma Rosa"));
    const QString picture = _dir->filePath(QStringLiteral("rosa.png"));
    QFile out(picture);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(test::pngBytes(50, Qt::blue));
    // Closed before the editor is given the path, so the bytes are on disk and not in the file's
    // buffer.
    out.close();
    _editor->choosePicture(picture);
    // The picture's state is followed through the test: New once chosen, Card after "noPicture",
    // New again after the undo, and Stored when the draft has been saved.
    QCOMPARE(_editor->draft().symbol(0, added).picture, VocabularyDraft::Picture::New);
    QVERIFY(!_control<QLabel>("picture")->pixmap().isNull());

    // A file that is no picture changes nothing and says why, in the import's words.
    _editor->choosePicture(_dir->filePath(QStringLiteral("missing.png")));
    // The status line has to name the symbol as well as the reason, and the state checked next
    // must still be New from the good picture.
    QVERIFY2(
        _control<QLabel>("editorStatus")->text().contains(QLatin1String("Picture of \"Grandma Rosa\"")) &&
            _control<QLabel>("editorStatus")->text().contains(QLatin1String("is not a file")),
        qPrintable(_control<QLabel>("editorStatus")->text()));
    QCOMPARE(_editor->draft().symbol(0, added).picture, VocabularyDraft::Picture::New);

    // Undo takes back the last step only.
    _click("noPicture");
    QCOMPARE(_editor->draft().symbol(0, added).picture, VocabularyDraft::Picture::Card);
    _click("undo");
    QCOMPARE(_editor->draft().symbol(0, added).picture, VocabularyDraft::Picture::New);
    QCOMPARE(_editor->draft().symbol(0, added).words, QStringLiteral("Grandma Rosa"));

    // Connected before the click, because a spy records just the signals emitted after it was
    // made.
    QSignalSpy saved(_editor.get(), &VocabularyEditor::saved);
    _click("save");
    QCOMPARE(saved.size(), 1);
    QVERIFY(!_editor->draft().isDirty());
    const QByteArray stored = _storedCatalogue();
    QVERIFY(stored.contains("Grandma Rosa"));
    QVERIFY(stored.contains("\"label\": \"YES\""));
    QVERIFY(stored.contains("yes please"));
    QCOMPARE(_editor->draft().symbol(0, added).picture, VocabularyDraft::Picture::Stored);
}

void TestVocabularyEditor::removingAsksFirstAndSaysWhatGoes()
{
    _editor->select(1, 0);
    // Name, count and words are copied out before anything is removed, as the indexes then refer
    // to other entries. The count goes from n to n after "no" and to n - 1 after "yes".
    const QString name = _editor->draft().category(1).name;
    const int symbols = int(_editor->draft().category(1).symbols.size());
    const QString first = _editor->draft().symbol(1, 0).words;
    _click("removeSymbol");
    auto *question = _editor->findChild<QMessageBox *>(QStringLiteral("editorQuestion"));
    QVERIFY(question);
    QVERIFY(question->text().contains(first));
    QVERIFY(_answer("editorQuestion", "no"));
    QCOMPARE(_editor->draft().category(1).symbols.size(), symbols);
    _click("removeSymbol");
    QVERIFY(_answer("editorQuestion", "yes"));
    QCOMPARE(_editor->draft().category(1).symbols.size(), symbols - 1);

    _click("removeCategory");
    // Looked up again: _answer() has carried out pending deletions, so the earlier pointer may
    // refer to a box that no longer exists. The text must now count n - 1 symbols, one having been
    // removed above.
    question = _editor->findChild<QMessageBox *>(QStringLiteral("editorQuestion"));
    QVERIFY(question);
    QVERIFY2(question->text().contains(QStringLiteral("Its %1 symbols go with it.").arg(symbols - 1)),
             qPrintable(question->text()));
    QVERIFY(_answer("editorQuestion", "yes"));
    for (const auto &category : _editor->draft().categories())
        QVERIFY(category.name != name);
    QVERIFY(_storedCatalogue().contains(name.toUtf8())); // nothing saved yet
}

void TestVocabularyEditor::cancelWithChangesAsks()
{
    QSignalSpy finished(_editor.get(), &QDialog::finished);
    _click("addCategory");
    QVERIFY(_editor->draft().isDirty());
    _click("cancel");
    QVERIFY(_answer("editorQuestion", "no"));
    QVERIFY(_editor->isVisible());
    // "no" keeps the dialog open with its changes, so finished() has not been emitted and the
    // second Cancel has to ask again.
    QCOMPARE(finished.size(), 0);
    _click("cancel");
    QVERIFY(_answer("editorQuestion", "yes"));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!_storedCatalogue().contains("New category"));
    // Without changes, Cancel closes at once.
    _editor->show();
    // Closing hid the dialog but kept its draft, with the added category still in it. Undo takes
    // that back, which leaves nothing to ask about, and finished() goes from 1 to 2.
    _click("undo");
    _click("cancel");
    QCOMPARE(finished.size(), 2);
}

void TestVocabularyEditor::aSaveOverAnotherWritersAsksWhoseToKeep()
{
    QString error;
    // Opened after the editor's own draft and saved before it, so the editor is left with a draft
    // of an older catalogue.
    auto other = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(other);
    // renameCategory() returns a message, which is empty when the rename was accepted.
    QVERIFY(other->renameCategory(0, QStringLiteral("theirs")).isEmpty());
    QVERIFY(_service->save(*other, false).ok());

    _editor->select(0, 0);
    _type("categoryName", QStringLiteral("mine"));
    _click("save");
    // Checked while the question is still open: the click on Save must not have written anything
    // yet.
    QVERIFY(_storedCatalogue().contains("theirs"));
    QVERIFY(_answer("conflictQuestion", "goBack"));
    QVERIFY(_storedCatalogue().contains("theirs"));
    // Going back keeps the edit unsaved, so the next Save meets the same conflict without any new
    // typing.
    QVERIFY(_editor->draft().isDirty());

    _click("save");
    QVERIFY(_answer("conflictQuestion", "keepTheirs"));
    QCOMPARE(_editor->draft().category(0).name, QStringLiteral("theirs"));
    QVERIFY(!_editor->draft().isDirty());

    _type("categoryName", QStringLiteral("mine"));
    // After "keepTheirs" the draft matches the stored catalogue, so a new edit alone would save
    // without a question. The other writer has to save once more to bring about the second
    // conflict.
    QVERIFY(other->renameCategory(1, QStringLiteral("theirs again")).isEmpty());
    QVERIFY(_service->save(*other, true).ok()); // they save again
    _click("save");
    QVERIFY(_answer("conflictQuestion", "overwrite"));
    // Overwriting writes the whole draft. Category 0 becomes "mine", and "theirs again" in
    // category 1 must vanish too, as it also contains the text searched for.
    QVERIFY(!_storedCatalogue().contains("theirs"));
    QVERIFY(_storedCatalogue().contains("\"mine\""));
}

void TestVocabularyEditor::everyControlIsNamedForAScreenReader()
{
    QStringList unnamed;
    for (QWidget *w : _editor->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QListWidget *>(w) || w->objectName() == QLatin1String("picture");
        // Names starting with "qt_" belong to Qt's own inner widgets, which the editor does not
        // name.
        if (control && w->accessibleName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            unnamed.append(w->objectName() + u'/' + QString::fromLatin1(w->metaObject()->className()));
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    // The keyboard reaches the lists, the fields and the buttons in reading order.
    QStringList order;
    QWidget *start = _control<QWidget>("categories");
    QWidget *w = start;
    // The focus chain is a ring, so the walk ends when it is back at the start. `i == 0` lets the
    // first step through, where w is still the start, and 500 bounds the walk should the start not
    // come round again.
    for (int i = 0; i < 500 && w && (i == 0 || w != start); ++i, w = w->nextInFocusChain()) {
        if (!w->objectName().isEmpty() && w->focusPolicy() & Qt::TabFocus)
            order.append(w->objectName());
    }
    const QStringList expected{QStringLiteral("categories"), QStringLiteral("categoryName"),
                               QStringLiteral("symbols"),    QStringLiteral("words"),
                               QStringLiteral("label"),      QStringLiteral("save")};
    // A missing name gives -1 from indexOf(), which is not greater than the starting -1, so
    // absence fails like wrong order does. Other controls may stand between the expected ones.
    qsizetype at = -1;
    for (const QString &name : expected) {
        const qsizetype next = order.indexOf(name);
        QVERIFY2(next > at, qPrintable(order.join(u' ')));
        at = next;
    }
}

ORVANEL_TEST_MAIN(TestVocabularyEditor)
#include "tst_vocabularyeditor.moc"
