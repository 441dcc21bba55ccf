#include "startarguments.h"
#include "testmain.h"

#include <QObject>

using namespace orvanel;

class TestStartArguments : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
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
    QTest::newRow("a board set, any case") << QStringList{"/home/a/School.OBZ"} << false << "/home/a/School.OBZ"
                                           << QStringList{};
    QTest::newRow("one board") << QStringList{"board.obf", "--setup"} << true << "board.obf" << QStringList{};
    QTest::newRow("a file address") << QStringList{"file:///home/a/My%20Boards.obz"} << false
                                    << "/home/a/My Boards.obz" << QStringList{};
    QTest::newRow("other files are ignored") << QStringList{"notes.txt", "boards.zip", "a.obf"} << false << "a.obf"
                                             << QStringList{"notes.txt", "boards.zip"};
    QTest::newRow("only the first board file") << QStringList{"a.obz", "b.obf"} << false << "a.obz"
                                               << QStringList{"b.obf"};
    QTest::newRow("a name that only ends like one") << QStringList{".obz.txt", "obz"} << false << QString()
                                                    << QStringList{".obz.txt", "obz"};
    QTest::newRow("options are Qt's") << QStringList{"-reverse", "--unknown"} << false << QString() << QStringList{};
}

void TestStartArguments::parse()
{
    QFETCH(QStringList, arguments);
    const StartArguments parsed = StartArguments::parse(arguments);
    QTEST(parsed.setup, "setup");
    QTEST(parsed.boardFile, "boardFile");
    QTEST(parsed.ignored, "ignored");
}

ORVANEL_TEST_MAIN(TestStartArguments)
#include "tst_startarguments.moc"
