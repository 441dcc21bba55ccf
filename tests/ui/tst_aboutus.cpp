/*
 * Drives the about page inside the whole app on fake services. A test makes its own Harness, sets
 * up assets, preferences or setup where it needs them, and calls open(), which starts the app and
 * taps its way from the home menu to the page. It then clicks or drags and checks the current tab,
 * the labels, the navigation depth and what the fakes recorded. Anything the page reads while it
 * is built has to be in place before open().
 */
#include "aboutus.h"
#include "creditstab.h"
#include "harness.h"
#include "licensetab.h"
#include "personphoto.h"
#include "scanbutton.h"
#include "testmain.h"
#include "titlebar.h"
#include "vocabularyrecord.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

class TestAboutUs : public QObject
{
    Q_OBJECT
private slots:
    void opensOnLicenseWithoutScanning();
    void tabsSwitchOnClick();
    // QtTest calls the slot ending in _data first, then the slot of the same name once for each
    // row it added.
    void sidewaysDragSwitchesTabs_data();
    void sidewaysDragSwitchesTabs();
    void linkHandsItsAddressToTheOpenerEachTime();
    void clicksElsewhereDoNothing();
    void creditsShowRealSourcesWithRoundPictures();
    void creditsNameThePersonalVocabularyInUse_data();
    void creditsNameThePersonalVocabularyInUse();
    void backControlReturnsHome();
};

namespace {

// Reads from the data folder set at compile time by ORVANEL_DATA_DIR. A file that cannot be opened
// gives empty bytes and no failure here, so it shows up only in a later check.
QByteArray dataFile(const QString &path)
{
    QFile f(QStringLiteral(ORVANEL_DATA_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the about page through the home menu's "About Us" button.
AboutUs *open(Harness &h)
{
    for (const char *photo : {"openmoji.png", "unicode-cldr.png", "speech.png"})
        h.assets.put(QStringLiteral("./lib/assets/") + QLatin1String(photo),
                     dataFile(QStringLiteral("lib/assets/") + QLatin1String(photo)));
    h.start();
    Harness::tap(h.top()->findChild<ScanButton *>(QStringLiteral("aboutButton")));
    // Null when the tap led to another kind of screen.
    return h.topAs<AboutUs>();
}

QAbstractButton *tab(AboutUs *page, const char *name)
{
    return page->findChild<QAbstractButton *>(QLatin1String(name));
}

// The texts follow the object tree, hidden labels included. Callers rely on that order: they
// compare the first text and use a text's position to find its label again with findChildren.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (auto *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// A press, a move and a release with the left button, by `by` pixels from `from`.
void drag(QWidget *widget, QPoint from, QPoint by)
{
    // The move goes only half the way and the release gives the full distance: for (-200, 10) the
    // widget sees a move at (-100, 5) and a release at (-200, 10) from the start.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(widget, from + by / 2);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, from + by);
    Harness::settle();
}

} // namespace

void TestAboutUs::opensOnLicenseWithoutScanning()
{
    Harness h;
    h.start();
    // Counted on a first app that shows just the home menu. open() then starts a second app on the
    // same clock and destroys the first, so the counts below match only if the first one's timers
    // are cancelled and the page adds none.
    const int homeTimers = h.clock.activeTimerCount();
    auto *page = open(h);
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("About Us"));
    QVERIFY(page->titleBar()->backButton());
    QVERIFY(!page->isScanned());
    QCOMPARE(h.clock.activeTimerCount(), homeTimers); // no timer of its own
    QCOMPARE(page->currentTab(), int(AboutUs::License));
    QVERIFY(tab(page, "tabLicense")->isChecked());
    QVERIFY(!tab(page, "tabCredits")->isChecked());
    QCOMPARE(tab(page, "tabLicense")->text(), QStringLiteral("License"));
    QCOMPARE(tab(page, "tabCredits")->text(), QStringLiteral("Credits"));
    QVERIFY(page->licenseTab()->isVisible());
    // the tabs sit in the title bar, under the title
    QVERIFY(page->titleBar()->isAncestorOf(tab(page, "tabLicense")));

    const QStringList texts = labelTexts(page->licenseTab());
    QCOMPARE(texts.first(), QStringLiteral("Orvanel"));
    QVERIFY(page->licenseTab()->findChild<QLabel *>(QStringLiteral("appTitle"))->font().bold());
    QVERIFY(texts.contains(QStringLiteral("All emojis designed by OpenMoji \u2013 the open-source emoji and icon "
                                          "project. License: CC BY-SA 4.0")));
    ScanButton *link = page->licenseTab()->link();
    QCOMPARE(link->text(), LicenseTab::licenseAddress);
    // The value is ordered alpha, red, green, blue, so the leading FF also requires an opaque
    // colour.
    QCOMPARE(link->textColor().rgba(), 0xFF2196F3u);
    QVERIFY(link->font().underline());

    // the selected tab is drawn green: its label row has green pixels, the other one none
    auto hasGreen = [](QWidget *w) {
        // One exact match is enough. Pixels at the smoothed edges of letters are blends with other
        // values and do not count.
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == 0xFF4CAF50)
                    return true;
        return false;
    };
    QVERIFY(hasGreen(tab(page, "tabLicense")));
    QVERIFY(!hasGreen(tab(page, "tabCredits")));
}

void TestAboutUs::tabsSwitchOnClick()
{
    Harness h;
    auto *page = open(h);
    // Checks both buttons after the switch, since the page must clear the old one as well as set
    // the new one.
    Harness::tap(tab(page, "tabCredits"));
    QCOMPARE(page->currentTab(), int(AboutUs::Credits));
    QVERIFY(tab(page, "tabCredits")->isChecked());
    QVERIFY(!tab(page, "tabLicense")->isChecked());
    QVERIFY(page->creditsTab()->isVisible());
    Harness::tap(tab(page, "tabCredits")); // again: stays
    QCOMPARE(page->currentTab(), int(AboutUs::Credits));
    Harness::tap(tab(page, "tabLicense"));
    QCOMPARE(page->currentTab(), int(AboutUs::License));
    QVERIFY(tab(page, "tabLicense")->isChecked());
}

// starting tab, where the drag starts, drag vector -> tab afterwards
void TestAboutUs::sidewaysDragSwitchesTabs_data()
{
    // Tabs are given by number, 0 for License and 1 for Credits.
    QTest::addColumn<int>("startTab");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<int>("endTab");
    // The 10 pixels of vertical drift must not stop the switch.
    QTest::newRow("left on License -> Credits") << 0 << "page" << QPoint(-200, 10) << 1;
    QTest::newRow("left over the text -> Credits") << 0 << "text" << QPoint(-200, 0) << 1;
    QTest::newRow("right on Credits -> License") << 1 << "page" << QPoint(200, -10) << 0;
    QTest::newRow("right over a credit row -> License") << 1 << "text" << QPoint(150, 0) << 0;
    // This row and the next make sure that the tabs do not wrap around at either end.
    QTest::newRow("right on License: no tab before it") << 0 << "page" << QPoint(200, 0) << 0;
    QTest::newRow("left on Credits: no tab after it") << 1 << "page" << QPoint(-200, 0) << 1;
    QTest::newRow("too short") << 0 << "page" << QPoint(-40, 0) << 0;
    // The 120 pixels down outweigh the 100 sideways, so this must not count as a sideways drag.
    QTest::newRow("mostly vertical") << 0 << "page" << QPoint(-100, 120) << 0;
}

void TestAboutUs::sidewaysDragSwitchesTabs()
{
    QFETCH(int, startTab);
    QFETCH(QString, on);
    QFETCH(QPoint, by);
    QFETCH(int, endTab);
    Harness h;
    auto *page = open(h);
    page->setCurrentTab(startTab);
    // The casts give both branches one common type, which the conditional operator needs.
    QScrollArea *current = startTab == 0 ? static_cast<QScrollArea *>(page->licenseTab())
                                         : static_cast<QScrollArea *>(page->creditsTab());
    QWidget *target = current->viewport();
    // The second label of the tab takes the press itself here, so the row shows that a drag is
    // noticed when it begins on a child and not just on the bare viewport.
    if (on == QLatin1String("text"))
        target = current->widget()->findChildren<QLabel *>().at(1);
    // On the page the drag starts 20 pixels above the lower edge; on a text it starts at the
    // label's centre.
    const QPoint from = on == QLatin1String("text") ? QPoint(target->width() / 2, target->height() / 2)
                                                     : QPoint(target->width() / 2, target->height() - 20);
    drag(target, from, by);
    QCOMPARE(page->currentTab(), endTab);
    QVERIFY(tab(page, endTab == 0 ? "tabLicense" : "tabCredits")->isChecked());
    // Depth 2 is the home menu with the about page over it, so the drag has neither closed the
    // page nor opened another.
    QCOMPARE(h.navigator().depth(), 2);
}

void TestAboutUs::linkHandsItsAddressToTheOpenerEachTime()
{
    Harness h;
    auto *page = open(h);
    ScanButton *link = page->licenseTab()->link();
    Harness::tap(link);
    Harness::tap(link);
    // Two equal entries are expected: a second tap on the same link must not be swallowed.
    QCOMPARE(h.urlOpener.opened, (QStringList{LicenseTab::licenseAddress, LicenseTab::licenseAddress}));
    // The check above compares the constant with itself, so its value is pinned here.
    QCOMPARE(LicenseTab::licenseAddress, QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/"));
    // a sideways drag that starts and ends on the link switches tabs and opens nothing
    page->setCurrentTab(AboutUs::License);
    // Both ends lie inside the link: at a width of 300 the drag runs from x = 295 to 295 - 290 =
    // 5. A plain button would take that as a click, which is why the number of opened addresses is
    // checked again.
    drag(link, {link->width() - 5, link->height() / 2}, {-(link->width() - 10), 0});
    QCOMPARE(page->currentTab(), int(AboutUs::Credits));
    QCOMPARE(h.urlOpener.opened.size(), 2);
    QCOMPARE(h.navigator().depth(), 2);
}

void TestAboutUs::clicksElsewhereDoNothing()
{
    Harness h;
    auto *page = open(h);
    const QList<QWidget *> places{page->titleBar()->findChild<QWidget *>(QStringLiteral("title")),
                                  page->licenseTab()->viewport(),
                                  page->licenseTab()->findChild<QLabel *>(QStringLiteral("appTitle"))};
    for (QWidget *w : places)
        Harness::tap(w, {2, 2});
    h.navigator().switchPressed(); // a switch press has nothing to act on here
    // Gives a timer started by the taps or the switch press ten seconds to show an effect before
    // the checks.
    h.advance(10s);
    QCOMPARE(h.top(), page);
    QCOMPARE(page->currentTab(), int(AboutUs::License));
    QVERIFY(h.urlOpener.opened.isEmpty());
    QVERIFY(h.audio.played.isEmpty());
    QVERIFY(h.console.lines.isEmpty());
}

void TestAboutUs::creditsShowRealSourcesWithRoundPictures()
{
    Harness h;
    auto *page = open(h);
    CreditsTab *credits = page->creditsTab();
    const QStringList texts = labelTexts(credits);
    QCOMPARE(texts.first(), QStringLiteral("Credits"));
    const QList<QWidget *> tiles = credits->findChildren<QWidget *>(QStringLiteral("personTile"));
    QCOMPARE(tiles.size(), 3);
    const QStringList sources{"OpenMoji", "Unicode CLDR", "eSpeak NG"};
    for (int i = 0; i < 3; ++i) {
        // Only the start is compared, as the label goes on after the name;
        // creditsNameThePersonalVocabularyInUse() checks the full texts.
        QVERIFY2(tiles[i]->findChild<QLabel *>(QStringLiteral("personName"))->text().startsWith(sources[i]),
                 qPrintable(sources[i]));
        auto *photo = tiles[i]->findChild<PersonPhoto *>();
        QVERIFY(photo->hasPicture());
        QCOMPARE(photo->size(), QSize(60, 60));
    }
    // indexOf() gives -1 when the heading is absent, and the check below ends the test before the
    // offsets are used.
    const int guidance = static_cast<int>(texts.indexOf(QStringLiteral("Guidance: ")));
    QVERIFY(guidance > 0);
    QCOMPARE(texts.mid(guidance + 1),
             (QStringList{"The Orvanel developers", "Orvanel, a free and open-source AAC aid",
                          "Made with Qt, OpenMoji and Unicode CLDR"}));
    // Positions in texts are also positions in findChildren(), because labelTexts() walks the same
    // list. With the heading at 4, the developers' line is at 5, this bold one at 6 and the plain
    // one at 7.
    auto *affiliation = credits->findChildren<QLabel *>().at(guidance + 2);
    QVERIFY(affiliation->font().bold());
    QVERIFY(!credits->findChildren<QLabel *>().at(guidance + 3)->font().bold());

    // round: the corners of a picture stay clear; a missing picture gets a grey placeholder circle
    QWidget *missing = credits->buildPersonTile(QStringLiteral("Nobody"), QStringLiteral("missing.png"));
    auto *placeholder = missing->findChild<PersonPhoto *>();
    QVERIFY(!placeholder->hasPicture());
    for (PersonPhoto *photo : {tiles[0]->findChild<PersonPhoto *>(), placeholder}) {
        QImage img(60, 60, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Without DrawWindowBackground the widget's background is not painted, so a pixel the
        // photo leaves alone stays transparent.
        photo->render(&img, {}, {}, QWidget::DrawChildren);
        // In a 60 pixel square both tested corners lie about 40 pixels from the centre, well
        // outside a circle of radius 30.
        QCOMPARE(qAlpha(img.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(img.pixel(58, 58)), 0);
    }
    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    placeholder->render(&img, {}, {}, QWidget::DrawChildren);
    // The centre must be opaque grey: the corner checks alone would also pass if nothing had been
    // drawn.
    QCOMPARE(img.pixel(30, 30), 0xFFBDBDBDu);
    delete missing;
    // The missing picture must not be reported on the console either.
    QVERIFY(h.console.lines.isEmpty());
}

// The vocabulary chosen for the language the boards show -> the lines added to the credits, after
// the app's own sources. The built-in vocabulary, and a record that is missing or broken, leave the
// page exactly as it is.
void TestAboutUs::creditsNameThePersonalVocabularyInUse_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chosenForEnglish");
    QTest::addColumn<QByteArray>("record"); // what the boards' assets serve as its record; empty: nothing
    QTest::addColumn<QStringList>("added");

    // In a raw string the \n reaches the JSON parser as an escape, so the author's name holds a
    // line break with a space on each side. The page is expected to fold these into one space,
    // giving "Room 4 Team".
    const QByteArray full = R"({"source": "class words.obz", "licence": "CC BY 4.0", "author": "Room 4 \n Team",
                                 "language": "english", "categories": 3, "symbols": 40})";
    // A complete record is served here as well, which shows that the choice in the setup decides
    // and not the mere presence of a record.
    QTest::newRow("built-in") << "english" << "" << full << QStringList{};
    QTest::newRow("personal") << "english" << "Class"
                              << full
                              << QStringList{"Vocabulary \u201cClass\u201d \u2013 the words and pictures of the boards",
                                             "From the file: class words.obz", "Licence: CC BY 4.0",
                                             "Author: Room 4 Team"};
    // The licence is empty and the author is absent; both cases must leave their line out and not
    // show a label with nothing after it.
    QTest::newRow("personal, boards without licence or author")
        << "english" << "Class" << QByteArray(R"({"source": "x.obf", "licence": "", "language": "english"})")
        << QStringList{"Vocabulary \u201cClass\u201d \u2013 the words and pictures of the boards", "From the file: x.obf"};
    // The choice belongs to English, so it must not show while the boards are in Tamil.
    QTest::newRow("personal for English, Tamil shown") << "tamil" << "Class" << full << QStringList{};
    // This text breaks off and cannot be parsed, while the next row is valid JSON of the wrong
    // kind; both must add nothing.
    QTest::newRow("record broken") << "english" << "Class" << QByteArray("{\"source\": ") << QStringList{};
    QTest::newRow("record not an object") << "english" << "Class" << QByteArray("[1, 2]") << QStringList{};
    QTest::newRow("record missing") << "english" << "Class" << QByteArray() << QStringList{};
}

void TestAboutUs::creditsNameThePersonalVocabularyInUse()
{
    QFETCH(QString, language);
    QFETCH(QString, chosenForEnglish);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, added);
    Harness h;
    // The language and the vocabulary are set before open(), which builds the app from them.
    h.preferences.contentLanguage = language;
    h.setup.englishVocabulary = chosenForEnglish;
    // An empty record is not put in the assets at all, so that row tests a missing file and not an
    // empty one.
    if (!record.isEmpty())
        h.assets.put(vocabulary::recordPath(QStringLiteral("english")), record);
    CreditsTab *credits = open(h)->creditsTab();

    QStringList expected{"Credits",
                         "OpenMoji \u2013 the picture symbols (CC BY-SA 4.0)",
                         "Unicode CLDR \u2013 many of the English and Tamil words (Unicode License v3)",
                         "eSpeak NG and Speech Dispatcher \u2013 the speaking voice",
                         "Guidance: ",
                         "The Orvanel developers",
                         "Orvanel, a free and open-source AAC aid",
                         "Made with Qt, OpenMoji and Unicode CLDR"};
    // Index 0 is the title and 1 to 3 are the app's sources, so added lines start at 4, before the
    // guidance heading. Four lines take 4 to 7 and move the heading to 8.
    for (qsizetype i = 0; i < added.size(); ++i)
        expected.insert(4 + i, added[i]);
    QCOMPARE(labelTexts(credits), expected);
    auto *lines = credits->findChild<QWidget *>(QStringLiteral("vocabularyCredit"));
    // With nothing to add, the widget itself must be absent, not just empty.
    QCOMPARE(lines != nullptr, !added.isEmpty());
    // The last added line stands for the rest: finding it in the accessible name shows that the
    // name reaches to the end of the block.
    if (lines)
        QVERIFY(lines->accessibleName().contains(added.last()));
    // A broken or missing record must stay silent too.
    QVERIFY(h.console.lines.isEmpty());
}

void TestAboutUs::backControlReturnsHome()
{
    Harness h;
    // The guarded pointer turns null when the page is destroyed, which lets the test see the
    // deletion without touching a dead object.
    QPointer<AboutUs> page = open(h);
    Harness::tap(page->titleBar()->backButton());
    QCOMPARE(h.navigator().depth(), 1);
    // Retried while events run, as the page may be deleted some time after it has left the
    // navigator.
    QTRY_VERIFY(page.isNull());
    // each visit starts on "License"
    Harness::tap(h.top()->findChild<ScanButton *>(QStringLiteral("aboutButton")));
    QCOMPARE(h.topAs<AboutUs>()->currentTab(), int(AboutUs::License));
}

// The test class is declared in a .cpp, so the moc code for it has to be included after this
// main().
ORVANEL_TEST_MAIN(TestAboutUs)
#include "tst_aboutus.moc"
