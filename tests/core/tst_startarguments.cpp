/*
 * Checks how StartArguments sorts the words of a command line into a set-up flag, one board file
 * and a list of ignored words. The first table tests parse() alone. The second sends its result
 * through request() and parses that again from another working folder, as when a later start hands
 * its request to the running app. That test changes the working folder of the whole process, so it
 * must put it back before its first check.
 */
#include "startarguments.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

using namespace orvanel;

class TestStartArguments : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void aLaterStartsRequestReadsBackTheSame_data();
    void aLaterStartsRequestReadsBackTheSame();
};

// The command line (without the program) -> whether the set-up opens, the board file offered, and
// the words ignored.
void TestStartArguments::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<QString>("boardFile");
    QTest::addColumn<QStringList>("ignored");
    QTest::newRow("nothing") << QStringList{} << false << QString() << QStringList{};
    QTest::newRow("set-up") << QStringList{"--setup"} << true << QString() << QStringList{};
    // The ending is matched in any case, but the path keeps its own spelling.
    QTest::newRow("a board set, any case") << QStringList{"/home/a/School.OBZ"} << false << "/home/a/School.OBZ"
                                           << QStringList{};
    QTest::newRow("one board") << QStringList{"board.obf", "--setup"} << true << "board.obf" << QStringList{};
    // A file address becomes a local path, with %20 decoded to a space.
    QTest::newRow("a file address") << QStringList{"file:///home/a/My%20Boards.obz"} << false
                                    << "/home/a/My Boards.obz" << QStringList{};
    QTest::newRow("other files are ignored") << QStringList{"notes.txt", "boards.zip", "a.obf"} << false << "a.obf"
                                             << QStringList{"notes.txt", "boards.zip"};
    // A second board file is reported as ignored, not silently dropped.
    QTest::newRow("only the first board file") << QStringList{"a.obz", "b.obf"} << false << "a.obz"
                                               << QStringList{"b.obf"};
    // The first word ends in .txt and the second has no dot, so neither is a board file.
    QTest::newRow("a name that only ends like one") << QStringList{".obz.txt", "obz"} << false << QString()
                                                    << QStringList{".obz.txt", "obz"};
    // Words with a leading dash are not listed as ignored either.
    QTest::newRow("options are Qt's") << QStringList{"-reverse", "--unknown"} << false << QString() << QStringList{};
}

// QTEST fetches the expected value from the named column itself, so only the arguments need
// QFETCH.
void TestStartArguments::parse()
{
    QFETCH(QStringList, arguments);
    const StartArguments parsed = StartArguments::parse(arguments);
    QTEST(parsed.setup, "setup");
    QTEST(parsed.boardFile, "boardFile");
    QTEST(parsed.ignored, "ignored");
}

// What a later start hands over -> what the running app reads from it: the same request, the
// board file found from the running app's working folder (not the later start's).
void TestStartArguments::aLaterStartsRequestReadsBackTheSame_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<QString>("boardFile");
    const QString here = QDir::currentPath();
    QTest::newRow("nothing") << QStringList{} << false << QString();
    QTest::newRow("set-up") << QStringList{"--setup"} << true << QString();
    // Handed over unchanged, sub/a.obz would be looked for under the root folder, where the second
    // parse runs.
    QTest::newRow("a relative board file") << QStringList{"sub/a.obz", "--setup"} << true << here + "/sub/a.obz";
    QTest::newRow("a file address") << QStringList{"file:///b/My%20Boards.obf"} << false << "/b/My Boards.obf";
    QTest::newRow("ignored words stay behind") << QStringList{"notes.txt", "c.obf", "-x"} << false << here + "/c.obf";
}

void TestStartArguments::aLaterStartsRequestReadsBackTheSame()
{
    QFETCH(QStringList, arguments);
    // Has to come before the folder changes, while a relative path still means the later start's
    // folder.
    const QStringList request = StartArguments::parse(arguments).request();
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(QDir::rootPath()); // the running app's working folder
    const StartArguments taken = StartArguments::parse(request);
    // A failed check leaves the function at once, so restoring any later could leave the following
    // rows in the root folder.
    QDir::setCurrent(startedIn);
    QTEST(taken.setup, "setup");
    QFETCH(QString, boardFile);
    // On Windows "/b/..." lies on the drive of the folder it was given in.
    QCOMPARE(QDir::cleanPath(taken.boardFile),
             boardFile.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(boardFile).absoluteFilePath()));
    // Ignored words and foreign options must not be part of the request, or they would turn up
    // here.
    QVERIFY(taken.ignored.isEmpty());
}

ORVANEL_TEST_MAIN(TestStartArguments)
#include "tst_startarguments.moc"
