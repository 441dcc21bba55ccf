#include "categoryselection.h"
#include "categoryspecific.h"
#include "harness.h"
#include "homescreen.h"
#include "messagebar.h"
#include "picturecache.h"
#include "setupfile.h"
#include "setupvocabularies.h"
#include "setupwindow.h"
#include "symbolboardfixture.h"
#include "testmain.h"
#include "vocabularyassetbundle.h"
#include "vocabularyservice.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QMessageBox>
#include <QSemaphore>
#include <QSpinBox>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace orvanel;
using namespace orvanel::test;

class TestSetupWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensWithCtrlCommaAndPausesTheScan();
    void saveWritesAndAppliesTheTimingAtOnce();
    void valuesLeftAloneAreSavedExactly();
    void howTheHighlightMovesIsChosenAndSaved();
    void sentenceBuildingIsSetUpHere();
    void anOpenBoardKeepsItsVocabularyUntilClosed();
    void theVocabularyAnOpenBoardShowsCannotBeRemoved();
    void aFolderThatCannotBeWrittenIsSaidPlainly();
    void tryItTellsWhatAPressWouldDo();
    void everyControlIsNamed();
    void theVocabularyPartImportsChoosesAndRemoves();
    void aBoardFileTheAppWasOpenedWithIsOffered_data();
    void aBoardFileTheAppWasOpenedWithIsOffered();
    void switchKeysDoNotWorkTheWindow_data();
    void switchKeysDoNotWorkTheWindow();
    void theRestOfTheKeyboardWorksAsInAnyDialog();
    void fileTextIsShownAsItIs();
    void anImportRunsBesideTheAppAndCanBeCancelled();
    void closingTheWindowCancelsTheImport();
    void importAsksBeforeReplacing();
    void exportSuggestsANameSayingWhatItHolds_data();
    void exportSuggestsANameSayingWhatItHolds();
};

namespace {

// Personal vocabularies held in memory: what the window asks for, and what it was told. With
// `gate` set, an import reports half its way, says so on `started`, and waits to be let through
// (`open`) or cancelled.
class FakeVocabularies final : public VocabularyService
{
public:
    QList<Listing> list() const override
    {
        QList<Listing> out;
        for (const QString &n : names)
            out.append({n, n + QStringLiteral(": english, 2 categories"), QStringLiteral("english")});
        return out;
    }
    QString replacedBy(const QString &file) const override
    {
        const QString name = nameOf(file);
        return names.contains(name) ? name : QString();
    }
    Outcome importFile(const QString &file, const QString &, const ImportControl &control) override
    {
        if (gate) {
            control.report(1, 2);
            started.release();
            while (!control.stopped() && !open)
                std::this_thread::yield();
            if (control.stopped()) {
                sawCancel = true;
                return {false, {}, QStringLiteral("The import was cancelled; no vocabulary was changed.")};
            }
        }
        if (file.contains(QLatin1String("bad")))
            return {false, {}, QStringLiteral("Nothing was imported: bad.obz is not a readable zip file.")};
        if (file.contains(QLatin1String("markup")))
            return {false, {}, QStringLiteral("Nothing was imported: root <h1>Big</h1><img src='/etc/hostname'>")};
        const QString name = nameOf(file);
        if (!names.contains(name))
            names.append(name);
        imported.append(name);
        return {true, name, QStringLiteral("Imported \"%1\".").arg(name)};
    }
    Outcome remove(const QString &name) override
    {
        names.removeAll(name);
        return {true, name, QStringLiteral("Removed \"%1\".").arg(name)};
    }
    Outcome exportFile(const QString &name, const QString &language, const QString &file) override
    {
        exported.append(QStringLiteral("%1 %2 %3").arg(name.isEmpty() ? QStringLiteral("builtin") : name, language, file));
        return {true, name, QStringLiteral("Exported.")};
    }
    static QString nameOf(const QString &file) { return file.section(u'/', -1).section(u'.', 0, 0); }

    QStringList names{QStringLiteral("school")};
    QStringList imported;
    QStringList exported;
    bool gate = false;
    QSemaphore started;
    std::atomic<bool> open{false};
    std::atomic<bool> sawCancel{false};
};

// Waits for the import or export the window runs on a thread of its own, and shows its outcome.
void finishWork(QWidget *window)
{
    window->findChild<SetupVocabularies *>()->finishWork();
    Harness::settle();
}

struct SetupHarness
{
    explicit SetupHarness(VocabularyService *vocabularies = nullptr)
        : file(dir.filePath(QStringLiteral("orvanel/orvanel.ini")), h.console)
    {
        h.context.setupFile = &file;
        h.context.vocabularies = vocabularies;
        h.start();
        QApplication::setActiveWindow(h.app.get());
    }
    SetupWindow *open()
    {
        QTest::keyClick(h.app.get(), Qt::Key_Comma, Qt::ControlModifier);
        h.settle();
        return h.app->setupWindow();
    }
    QTemporaryDir dir;
    Harness h;
    SetupFile file;
};

template<typename T>
T *control(QWidget *window, const char *name)
{
    auto *c = window->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

void TestSetupWindow::opensWithCtrlCommaAndPausesTheScan()
{
    SetupHarness s;
    auto *home = s.h.topAs<HomeScreen>();
    s.h.advance(4s);
    QCOMPARE(home->litScanPosition(), 1);
    SetupWindow *window = s.open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(s.open(), window); // one window
    s.h.advance(60s);
    QCOMPARE(home->litScanPosition(), 1);
    // A switch key goes to the window, not to the paused scan.
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(s.h.navigator().depth(), 1);
    control<QAbstractButton>(window, "cancel")->click();
    s.h.settle();
    QVERIFY(!s.h.app->setupWindow());
    // Nothing was saved; the scan starts afresh.
    QVERIFY(!QFile::exists(s.file.path()));
    s.h.advance(2s);
    QCOMPARE(home->litScanPosition(), 0);
}

// Save writes the file and the timing applies at once; the start values are for the next start,
// so the run keeps the language and page size its menus chose.
void TestSetupWindow::saveWritesAndAppliesTheTimingAtOnce()
{
    SetupHarness s;
    s.h.preferences.contentLanguage = QStringLiteral("tamil"); // chosen on the language page
    s.h.preferences.ttsLocale = QStringLiteral("ta-IN");
    const Preferences run = s.h.preferences;
    SetupWindow *window = s.open();
    control<QDoubleSpinBox>(window, "scanPeriod")->setValue(3.5);
    control<QDoubleSpinBox>(window, "ignoreTime")->setValue(0.5);
    control<QComboBox>(window, "symbolsPerPage")->setCurrentIndex(2);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    QVERIFY(!s.h.app->setupWindow());
    const Setup kept = s.file.load();
    QCOMPARE(kept.timing.scanPeriod, 3500ms);
    QCOMPARE(kept.timing.ignoreAfterActivation, 500ms);
    QCOMPARE(kept.iconsPerPage, 16);
    QCOMPARE(kept.language, QStringLiteral("english"));
    QCOMPARE(s.h.setup, kept);
    QCOMPARE(s.h.preferences.iconsPerPage, run.iconsPerPage);
    QCOMPARE(s.h.preferences.contentLanguage, run.contentLanguage);
    QCOMPARE(s.h.preferences.ttsLocale, run.ttsLocale);
    auto *home = s.h.topAs<HomeScreen>();
    s.h.advance(3499ms);
    QCOMPARE(home->litScanPosition(), -1);
    s.h.advance(1ms);
    QCOMPARE(home->litScanPosition(), 0);
    // Opened again, it shows what was saved.
    window = s.open();
    QCOMPARE(control<QDoubleSpinBox>(window, "scanPeriod")->value(), 3.5);
    QCOMPARE(window->setup(), kept);
}

// The boxes show tenths or hundredths of a second; the file keeps 10 ms steps. A value left alone
// is saved as it was, a value changed as the box shows it.
void TestSetupWindow::valuesLeftAloneAreSavedExactly()
{
    SetupHarness s;
    s.h.setup.timing.firstPositionDelay = 250ms; // the box shows 0.2 or 0.3
    s.h.setup.timing.acceptanceTime = 130ms;
    SetupWindow *window = s.open();
    control<QDoubleSpinBox>(window, "scanPeriod")->setValue(3.0);
    control<QDoubleSpinBox>(window, "ignoreTime")->setValue(0.25);
    auto *delay = control<QDoubleSpinBox>(window, "firstPositionDelay");
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    Setup kept = s.file.load();
    QCOMPARE(kept.timing.scanPeriod, 3000ms);
    QCOMPARE(kept.timing.firstPositionDelay, 250ms);
    QCOMPARE(kept.timing.acceptanceTime, 130ms);
    QCOMPARE(kept.timing.ignoreAfterActivation, 250ms);

    window = s.open();
    delay = control<QDoubleSpinBox>(window, "firstPositionDelay");
    delay->setValue(1.0);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    kept = s.file.load();
    QCOMPARE(kept.timing.firstPositionDelay, 1000ms);
    QCOMPARE(kept.timing.acceptanceTime, 130ms);
}

// The pattern, the rounds in a row and lighting the first position at once: shown, saved, and
// applied to the scan when the window closes.
void TestSetupWindow::howTheHighlightMovesIsChosenAndSaved()
{
    SetupHarness s;
    SetupWindow *window = s.open();
    auto *pattern = control<QComboBox>(window, "scanPattern");
    auto *rounds = control<QSpinBox>(window, "rowRounds");
    auto *atOnce = control<QCheckBox>(window, "firstPositionAtOnce");
    QCOMPARE(pattern->currentIndex(), 0);
    QCOMPARE(rounds->value(), 2);
    QVERIFY(!rounds->isEnabled()); // only rows or columns go round a row
    QVERIFY(!atOnce->isChecked());
    QCOMPARE(rounds->minimum(), 1);
    QCOMPARE(rounds->maximum(), 5);

    pattern->setCurrentIndex(pattern->findText(QStringLiteral("Columns"), Qt::MatchStartsWith));
    QVERIFY(rounds->isEnabled());
    rounds->setValue(3);
    atOnce->setChecked(true);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    const Setup kept = s.file.load();
    QCOMPARE(kept.timing.pattern, ScanPattern::Columns);
    QCOMPARE(kept.timing.roundsInGroup, 3);
    QVERIFY(kept.timing.firstPositionAtOnce);
    QCOMPARE(s.h.setup, kept);
    // The home menu's scan starts over with its first button lit at once.
    QCOMPARE(s.h.top()->litScanPosition(), 0);

    window = s.open();
    QCOMPARE(control<QComboBox>(window, "scanPattern")->currentData().toInt(), int(ScanPattern::Columns));
    QCOMPARE(control<QSpinBox>(window, "rowRounds")->value(), 3);
    QVERIFY(control<QCheckBox>(window, "firstPositionAtOnce")->isChecked());
}

// Sentence building is off until turned on; its options follow it, are saved, and the boards opened
// after Save show the bar.
void TestSetupWindow::sentenceBuildingIsSetUpHere()
{
    SetupHarness s;
    SetupWindow *window = s.open();
    auto *enabled = control<QCheckBox>(window, "buildSentences");
    auto *echo = control<QComboBox>(window, "speakEachSymbol");
    auto *afterSpeak = control<QComboBox>(window, "afterSpeak");
    auto *scanned = control<QComboBox>(window, "messageBarScan");
    QVERIFY(!enabled->isChecked());
    for (QComboBox *box : {echo, afterSpeak, scanned})
        QVERIFY(!box->isEnabled());
    enabled->setChecked(true);
    for (QComboBox *box : {echo, afterSpeak, scanned})
        QVERIFY(box->isEnabled());
    echo->setCurrentIndex(1);
    afterSpeak->setCurrentIndex(1);
    scanned->setCurrentIndex(1);
    const MessageBarOptions chosen{true, false, true, false};
    QCOMPARE(window->setup().messageBar, chosen);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    QCOMPARE(s.file.load().messageBar, chosen);
    QCOMPARE(s.h.setup.messageBar, chosen);
    s.h.navigator().pushNamed(QStringLiteral("category_selection"));
    s.h.settle();
    QVERIFY(s.h.topAs<CategorySelection>()->messageBar());

    // Standard settings turn it off again.
    window = s.open();
    QVERIFY(control<QCheckBox>(window, "buildSentences")->isChecked());
    control<QAbstractButton>(window, "standard")->click();
    QCOMPARE(window->setup().messageBar, MessageBarOptions{});
}

// A vocabulary chosen at Save while a board is open: the open board goes on showing its pictures,
// and the boards opened once it is closed show the chosen vocabulary's.
void TestSetupWindow::anOpenBoardKeepsItsVocabularyUntilClosed()
{
    QTemporaryDir store;
    QVERIFY(QDir().mkpath(store.filePath(QStringLiteral("Mine/symbols"))));
    const auto write = [&store](const QString &path, const QByteArray &bytes) {
        QFile f(store.filePath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("Mine/catalogue.json"),
          QJsonDocument(QJsonObject{{"categories", QJsonArray{symbolCategory(QStringLiteral("Mine words"), 2, 101)}}})
              .toJson());
    write(QStringLiteral("Mine/symbols/101.png"), pngBytes(40, Qt::green));
    FakeVocabularies vocabularies;
    vocabularies.names = {QStringLiteral("Mine")};
    SetupHarness s(&vocabularies);
    s.h.assets.put(QStringLiteral("lib/assets/english_category.json"), symbolCatalogue());
    s.h.assets.put(QStringLiteral("lib/assets/symbols/1.png"), tinyPng());
    VocabularyAssetBundle assets(s.h.assets, store.path(), s.h.setup, s.h.preferences, s.h.console);
    AppContext context = s.h.context;
    AppContext withVocabularies{context.clock,     context.console,     assets,        context.speech,
                                context.audio,     context.urlOpener,   context.preferences,
                                context.setup,     context.setupFile,   context.vocabularies};
    QuilletApp app(withVocabularies);
    app.resize(1280, 800);
    app.show();
    Harness::settle();
    const auto pictureOf = [&app](const QString &id, int side) {
        return app.navigator().pictures().picture(QStringLiteral("lib/assets/symbols/%1.png").arg(id), {side, side});
    };
    auto *board = new CategorySpecific(withVocabularies, app.navigator(), QStringLiteral("Food"));
    app.navigator().push(board);
    Harness::settle();
    QVERIFY(!pictureOf(QStringLiteral("1"), 40).isNull());

    SetupWindow *window = app.openSetup();
    auto *english = control<QComboBox>(window, "useForEnglish");
    english->setCurrentIndex(english->findData(QStringLiteral("Mine")));
    control<QAbstractButton>(window, "save")->click();
    Harness::settle();
    QCOMPARE(s.file.load().englishVocabulary, QStringLiteral("Mine"));
    // Drawn again at another size, the open board's picture is still there.
    QVERIFY(!pictureOf(QStringLiteral("1"), 41).isNull());
    QCOMPARE(app.openSetup()->setup().englishVocabulary, QStringLiteral("Mine"));
    app.setupWindow()->reject();
    Harness::settle();

    app.navigator().pop(board);
    Harness::settle();
    auto *mine = new CategorySpecific(withVocabularies, app.navigator(), QStringLiteral("Mine words"));
    app.navigator().push(mine);
    Harness::settle();
    QTRY_COMPARE(mine->symbolCount(), 2); // the vocabulary's bundle reads on a thread of its own
    QCOMPARE(pictureOf(QStringLiteral("101"), 40).toImage().pixelColor(20, 20), QColor(Qt::green));
    QVERIFY(pictureOf(QStringLiteral("1"), 41).isNull()); // not the built-in picture kept from before
}

// Chosen away at Save while its board is open, a vocabulary is still in use until the board closes.
void TestSetupWindow::theVocabularyAnOpenBoardShowsCannotBeRemoved()
{
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    s.h.setup.englishVocabulary = QStringLiteral("school");
    s.h.assets.put(QStringLiteral("lib/assets/english_category.json"), symbolCatalogue());
    auto *board = new CategorySpecific(s.h.context, s.h.navigator(), QStringLiteral("Food"));
    s.h.navigator().push(board);
    s.h.settle();
    SetupWindow *window = s.open();
    control<QComboBox>(window, "useForEnglish")->setCurrentIndex(0);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    QCOMPARE(s.file.load().englishVocabulary, QString());

    window = s.open();
    control<QListWidget>(window, "vocabularies")->setCurrentRow(1);
    control<QAbstractButton>(window, "removeVocabulary")->click();
    QVERIFY(control<QLabel>(window, "vocabularyReport")->text().contains(QStringLiteral("is in use")));
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});
    window->reject();
    s.h.settle();

    // Once the board is closed, it can go.
    s.h.navigator().pop(board);
    s.h.settle();
    window = s.open();
    control<QListWidget>(window, "vocabularies")->setCurrentRow(1);
    control<QAbstractButton>(window, "removeVocabulary")->click();
    QVERIFY(vocabularies.names.isEmpty());
}

void TestSetupWindow::aFolderThatCannotBeWrittenIsSaidPlainly()
{
    SetupHarness s;
    QFile blocker(s.dir.filePath(QStringLiteral("orvanel")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetupWindow *window = s.open();
    control<QDoubleSpinBox>(window, "scanPeriod")->setValue(5.0);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    QCOMPARE(s.h.app->setupWindow(), window);
    auto *status = control<QLabel>(window, "status");
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().contains(QStringLiteral("Not saved")), qPrintable(status->text()));
    QCOMPARE(s.h.setup, Setup{});
    // The app goes on as it was once the window is closed.
    window->reject();
    s.h.settle();
    s.h.advance(2s);
    QCOMPARE(s.h.topAs<HomeScreen>()->litScanPosition(), 0);
}

void TestSetupWindow::tryItTellsWhatAPressWouldDo()
{
    SetupHarness s;
    SetupWindow *window = s.open();
    control<QDoubleSpinBox>(window, "acceptanceTime")->setValue(0.3);
    control<QDoubleSpinBox>(window, "ignoreTime")->setValue(1.0);
    auto *area = control<QWidget>(window, "tryArea");
    auto *result = control<QLabel>(window, "tryResult");
    const auto hold = [&](std::chrono::milliseconds howLong) {
        QTest::keyPress(area, Qt::Key_Space);
        s.h.advance(howLong);
        QTest::keyRelease(area, Qt::Key_Space);
        return result->text();
    };
    QVERIFY(hold(100ms).startsWith(QStringLiteral("Too short")));
    QVERIFY(hold(500ms).startsWith(QStringLiteral("Counted")));
    QVERIFY(hold(400ms).startsWith(QStringLiteral("Ignored")));
    s.h.advance(1s);
    QTest::mousePress(area, Qt::LeftButton);
    s.h.advance(300ms);
    QVERIFY(result->text().startsWith(QStringLiteral("Counted")));
    QTest::mouseRelease(area, Qt::LeftButton);
    // Trying changes nothing in the app.
    QCOMPARE(s.h.navigator().depth(), 1);
    QCOMPARE(s.h.setup, Setup{});
}

// A caregiver may use a screen reader: every control says what it is.
void TestSetupWindow::everyControlIsNamed()
{
    SetupHarness s;
    SetupWindow *window = s.open();
    int checked = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool isControl = qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) ||
                               qobject_cast<QCheckBox *>(w) || w->objectName() == QLatin1String("tryArea");
        if (!isControl || !w->isVisible())
            continue;
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        ++checked;
    }
    QCOMPARE(checked, 23);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        QVERIFY2(!b->text().isEmpty() || !b->accessibleName().isEmpty(), qPrintable(b->objectName()));
}

// Import shows its report and lists the new vocabulary; the choice per language is saved with the
// rest; a vocabulary in use cannot be removed; Export writes the selected one in the start language.
void TestSetupWindow::theVocabularyPartImportsChoosesAndRemoves()
{
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    SetupWindow *window = s.open();
    auto *list = control<QListWidget>(window, "vocabularies");
    auto *english = control<QComboBox>(window, "useForEnglish");
    auto *tamil = control<QComboBox>(window, "useForTamil");
    auto *report = control<QLabel>(window, "vocabularyReport");
    QCOMPARE(list->count(), 2); // built-in and "school"
    QCOMPARE(english->currentText(), QStringLiteral("Built-in"));

    window->importVocabulary(QStringLiteral("/somewhere/bad.obz"));
    finishWork(window);
    QVERIFY(report->isVisible());
    QVERIFY(report->text().startsWith(QStringLiteral("Nothing was imported")));
    QCOMPARE(list->count(), 2);
    window->importVocabulary(QStringLiteral("/somewhere/home.obz"));
    finishWork(window);
    QVERIFY(report->text().contains(QStringLiteral("Imported \"home\"")));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("home"));

    english->setCurrentIndex(english->findData(QStringLiteral("home")));
    tamil->setCurrentIndex(tamil->findData(QStringLiteral("school")));
    // In use: Remove refuses, and the vocabulary stays.
    control<QAbstractButton>(window, "removeVocabulary")->click();
    QVERIFY(report->text().contains(QStringLiteral("is in use")));
    QVERIFY(vocabularies.names.contains(QStringLiteral("home")));

    window->exportVocabulary(QStringLiteral("/out/home.obz"));
    finishWork(window);
    QCOMPARE(vocabularies.exported, QStringList{QStringLiteral("home english /out/home.obz")});

    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    const Setup kept = s.file.load();
    QCOMPARE(kept.englishVocabulary, QStringLiteral("home"));
    QCOMPARE(kept.tamilVocabulary, QStringLiteral("school"));
    QCOMPARE(s.h.setup, kept);

    // Opened again: the saved choices; once English goes back to built-in, "home" can go.
    window = s.open();
    english = control<QComboBox>(window, "useForEnglish");
    list = control<QListWidget>(window, "vocabularies");
    QCOMPARE(english->currentData().toString(), QStringLiteral("home"));
    english->setCurrentIndex(0);
    control<QAbstractButton>(window, "save")->click();
    s.h.settle();
    window = s.open();
    list = control<QListWidget>(window, "vocabularies");
    list->setCurrentRow(2);
    control<QAbstractButton>(window, "removeVocabulary")->click();
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});
    QCOMPARE(list->count(), 2);
    // Every control of the part is named for a screen reader.
    for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(control<QComboBox>(window, "useForEnglish")),
                       static_cast<QWidget *>(control<QComboBox>(window, "useForTamil"))})
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    for (const char *name : {"importVocabulary", "removeVocabulary", "exportVocabulary"})
        QVERIFY(!control<QAbstractButton>(window, name)->accessibleName().isEmpty());
}

// A board file opened from the desktop: the window offers it by name, and only the Import button
// (reached with the keyboard) imports it. A file that cannot be read is one line, and no offer.
void TestSetupWindow::aBoardFileTheAppWasOpenedWithIsOffered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made"); // in the test's folder: "file", "folder" or "nothing"
    QTest::addColumn<QString>("problem"); // empty: offered
    QTest::newRow("a board set") << QStringLiteral("Class Words.OBZ") << QStringLiteral("file") << QString();
    QTest::newRow("not there") << QStringLiteral("gone.obz") << QStringLiteral("nothing")
                               << QStringLiteral("is not a file");
    QTest::newRow("a folder") << QStringLiteral("boards.obf") << QStringLiteral("folder")
                              << QStringLiteral("is not a file");
}

void TestSetupWindow::aBoardFileTheAppWasOpenedWithIsOffered()
{
    QFETCH(QString, name);
    QFETCH(QString, made);
    QFETCH(QString, problem);
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    const QString path = s.dir.filePath(name);
    if (made == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (made == QLatin1String("file")) {
        QFile board(path);
        QVERIFY(board.open(QIODevice::WriteOnly));
        board.write("PK\x03\x04");
    }
    SetupWindow *window = s.open();
    auto *offer = control<QWidget>(window, "importOffer");
    auto *report = control<QLabel>(window, "vocabularyReport");
    QVERIFY(!offer->isVisible());

    const QString line = window->offerImport(path);
    s.h.settle();
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")}); // nothing imported unasked
    if (!problem.isEmpty()) {
        QVERIFY(!offer->isVisible());
        QVERIFY2(line.startsWith(QStringLiteral("Nothing was imported: ")) && line.contains(path) &&
                     line.contains(problem) && !line.contains(u'\n'),
                 qPrintable(line));
        QVERIFY(report->isVisible());
        QCOMPARE(report->text(), line);
        return;
    }
    QVERIFY(line.isEmpty());
    QVERIFY(offer->isVisible());
    QVERIFY(!report->isVisible());
    QVERIFY(control<QLabel>(window, "importOfferText")->text().contains(name));
    auto *button = control<QAbstractButton>(window, "importOffered");
    QVERIFY(button->accessibleName().contains(name));
    // A switch press imports nothing: the focus is not on Import, and Space there does nothing.
    QVERIFY(window->focusWidget() != button);
    QTest::keyClick(button, Qt::Key_Space);
    s.h.settle();
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});

    button->click();
    finishWork(window);
    QCOMPARE(vocabularies.names, (QStringList{QStringLiteral("school"), QStringLiteral("Class Words")}));
    QVERIFY(!offer->isVisible());
    QVERIFY(report->text().contains(QStringLiteral("Imported \"Class Words\"")));
    QCOMPARE(control<QListWidget>(window, "vocabularies")->currentItem()->data(Qt::UserRole).toString(),
             QStringLiteral("Class Words"));
}

// A switch sends Space, Enter, keypad Enter, 1 or 2: outside the Try-it area none of them presses a
// button, toggles a box or picks an entry.
void TestSetupWindow::switchKeysDoNotWorkTheWindow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in a time box") << "scanPeriod" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in a time box") << "ignoreTime" << int(Qt::Key_Enter);
    QTest::newRow("Space on Save") << "save" << int(Qt::Key_Space);
    QTest::newRow("Enter on Save") << "save" << int(Qt::Key_Return);
    QTest::newRow("Space on Standard settings") << "standard" << int(Qt::Key_Space);
    QTest::newRow("Space on Cancel") << "cancel" << int(Qt::Key_Space);
    QTest::newRow("Space on the check box") << "stepScanning" << int(Qt::Key_Space);
    QTest::newRow("1 on the page size") << "symbolsPerPage" << int(Qt::Key_1);
    QTest::newRow("Enter on Remove") << "removeVocabulary" << int(Qt::Key_Return);
}

void TestSetupWindow::switchKeysDoNotWorkTheWindow()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    QPointer<SetupWindow> window = s.open();
    control<QDoubleSpinBox>(window, "scanPeriod")->setValue(3.0);
    control<QListWidget>(window, "vocabularies")->setCurrentRow(1);
    const Setup before = window->setup();
    auto *widget = control<QWidget>(window, qPrintable(target));
    widget->setFocus();
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(widget, Qt::Key(key), modifiers);
    s.h.settle();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!QFile::exists(s.file.path()));
    QCOMPARE(window->setup(), before);
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});
}

// Typing numbers, Tab, and Escape work as in any dialog, and the Try-it area still takes the
// switch keys.
void TestSetupWindow::theRestOfTheKeyboardWorksAsInAnyDialog()
{
    SetupHarness s;
    SetupWindow *window = s.open();
    auto *delay = control<QDoubleSpinBox>(window, "firstPositionDelay");
    delay->setFocus();
    delay->selectAll();
    QTest::keyClicks(delay, QStringLiteral("1.2"));
    QCOMPARE(delay->value(), 1.2);
    delay->selectAll();
    QTest::keyClick(delay, Qt::Key_2);
    QCOMPARE(delay->value(), 2.0);
    auto *area = control<QWidget>(window, "tryArea");
    QTest::keyClick(area, Qt::Key_Return);
    QVERIFY(control<QLabel>(window, "tryResult")->text().startsWith(QStringLiteral("Counted")));
    QTest::keyClick(delay, Qt::Key_Escape);
    s.h.settle();
    QVERIFY(!s.h.app->setupWindow());
    QVERIFY(!QFile::exists(s.file.path()));
}

// A board file's names and report are shown as they are: markup in them is never drawn.
void TestSetupWindow::fileTextIsShownAsItIs()
{
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    const QString named = s.dir.filePath(QStringLiteral("<b>big<img src='x'>.obz"));
    QFile board(named);
    // Windows allows no "<" in a file name: there only the report can carry markup.
    const bool offered = board.open(QIODevice::WriteOnly);
    board.close();
    SetupWindow *window = s.open();
    if (offered)
        QVERIFY(window->offerImport(named).isEmpty());
    window->importVocabulary(QStringLiteral("/somewhere/markup.obz"));
    finishWork(window);
    int shown = 0;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().contains(u'<'))
            continue;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        ++shown;
    }
    QCOMPARE(shown, offered ? 2 : 1); // the offer and the report
}

// An import runs on a thread of its own: the window shows how far it is, the scan stays paused,
// and Cancel ends it with no vocabulary changed.
void TestSetupWindow::anImportRunsBesideTheAppAndCanBeCancelled()
{
    FakeVocabularies vocabularies;
    vocabularies.gate = true;
    SetupHarness s(&vocabularies);
    auto *home = s.h.topAs<HomeScreen>();
    SetupWindow *window = s.open();
    window->importVocabulary(QStringLiteral("/somewhere/home.obz"));
    vocabularies.started.acquire(); // the import is under way, and the window's thread is free
    s.h.advance(10s);
    QCOMPARE(home->litScanPosition(), -1);
    auto *progress = control<QProgressBar>(window, "vocabularyProgress");
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->maximum(), 2);
    QCOMPARE(progress->value(), 1);
    for (const char *name : {"importVocabulary", "removeVocabulary", "exportVocabulary", "save"})
        QVERIFY2(!control<QWidget>(window, name)->isEnabled(), name);

    control<QAbstractButton>(window, "cancelVocabularyWork")->click();
    finishWork(window);
    QVERIFY(vocabularies.sawCancel);
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});
    QVERIFY(!progress->isVisible());
    QVERIFY(control<QLabel>(window, "vocabularyReport")->text().contains(QStringLiteral("cancelled")));
    QVERIFY(control<QWidget>(window, "save")->isEnabled());

    // Let through, the same import completes.
    vocabularies.open = true;
    window->importVocabulary(QStringLiteral("/somewhere/home.obz"));
    vocabularies.started.acquire();
    finishWork(window);
    QCOMPARE(vocabularies.names, (QStringList{QStringLiteral("school"), QStringLiteral("home")}));
}

void TestSetupWindow::closingTheWindowCancelsTheImport()
{
    FakeVocabularies vocabularies;
    vocabularies.gate = true;
    SetupHarness s(&vocabularies);
    SetupWindow *window = s.open();
    window->importVocabulary(QStringLiteral("/somewhere/home.obz"));
    vocabularies.started.acquire();
    window->reject();
    s.h.settle();
    QVERIFY(!s.h.app->setupWindow());
    QVERIFY(vocabularies.sawCancel);
    QCOMPARE(vocabularies.names, QStringList{QStringLiteral("school")});
    s.h.advance(2s);
    QCOMPARE(s.h.topAs<HomeScreen>()->litScanPosition(), 0);
}

// An import that would replace a vocabulary asks first, and says when it is the one in use.
void TestSetupWindow::importAsksBeforeReplacing()
{
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    s.h.setup.englishVocabulary = QStringLiteral("school");
    SetupWindow *window = s.open();
    const auto ask = [&] {
        window->importVocabulary(QStringLiteral("/somewhere/school.obz"));
        return window->findChild<QMessageBox *>(QStringLiteral("replaceQuestion"));
    };
    QPointer<QMessageBox> question = ask();
    QVERIFY(question && question->isVisible());
    QVERIFY2(question->text().contains(QStringLiteral("in use for English")), qPrintable(question->text()));
    QTest::keyClick(question, Qt::Key_Return); // a switch answers nothing
    QVERIFY(question->isVisible());
    control<QAbstractButton>(question, "keep")->click();
    s.h.settle();
    QVERIFY(vocabularies.imported.isEmpty());
    QVERIFY(control<QLabel>(window, "vocabularyReport")->text().startsWith(QStringLiteral("Nothing was imported")));

    QVERIFY(!question); // gone with its answer
    question = ask();
    QVERIFY(question && question->isVisible());
    control<QAbstractButton>(question, "replace")->click();
    finishWork(window);
    QCOMPARE(vocabularies.imported, QStringList{QStringLiteral("school")});
    // A new name is imported without a question.
    window->importVocabulary(QStringLiteral("/somewhere/home.obz"));
    s.h.settle();
    QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("replaceQuestion")));
    finishWork(window);
    QCOMPARE(vocabularies.imported, (QStringList{QStringLiteral("school"), QStringLiteral("home")}));
}

// Exported and imported again, a vocabulary must not land on another's name.
void TestSetupWindow::exportSuggestsANameSayingWhatItHolds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("startLanguage");
    QTest::addColumn<QString>("name");
    QTest::newRow("built-in") << 0 << "tamil" << "builtin-tamil.obz";
    QTest::newRow("personal") << 1 << "tamil" << "school-english.obz"; // in its own language
}

void TestSetupWindow::exportSuggestsANameSayingWhatItHolds()
{
    QFETCH(int, row);
    QFETCH(QString, startLanguage);
    QFETCH(QString, name);
    FakeVocabularies vocabularies;
    SetupHarness s(&vocabularies);
    s.h.setup.language = startLanguage;
    SetupWindow *window = s.open();
    control<QListWidget>(window, "vocabularies")->setCurrentRow(row);
    QCOMPARE(window->findChild<SetupVocabularies *>()->exportName(), name);
}

ORVANEL_TEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"

