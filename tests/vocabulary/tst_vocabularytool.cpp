// What orvanel-vocabulary prints comes partly from board files and the command line: labels, names
// and paths. None of it may reach the terminal as a control sequence (clearing the screen,
// retitling the window, rewriting a line already shown); it is printed with its control
// characters made visible.
#include "terminaltext.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace orvanel;

class TestVocabularyTool : public QObject
{
    Q_OBJECT
private slots:
    void controlCharactersAreShown_data();
    void controlCharactersAreShown();
    void toolPrintsNoControlSequence();
};

void TestVocabularyTool::controlCharactersAreShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ownLines");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain text, Tamil with its joiners")
        << QStringLiteral("Cat, ஸ்ரீ, க்‌ஷ") << false
        << QStringLiteral("Cat, ஸ்ரீ, க்‌ஷ");
    QTest::newRow("retitling the window")
        << QStringLiteral("\x1b]0;owned\aCat") << false << QStringLiteral("\\u001B]0;owned\\u0007Cat");
    QTest::newRow("carriage return, backspace, DEL, CSI")
        << QStringLiteral("a\rb\bc\x7f") + QChar(0x9b) + QStringLiteral("2J") << false
        << QStringLiteral("a\\u000Db\\u0008c\\u007F\\u009B2J");
    QTest::newRow("right-to-left override")
        << QStringLiteral("photo") + QChar(0x202e) + QStringLiteral("gpj.exe") << false
        << QStringLiteral("photo\\u202Egpj.exe");
    QTest::newRow("a line break in a name") << QStringLiteral("a\nb") << false << QStringLiteral("a\\u000Ab");
    QTest::newRow("a line break in our own text")
        << QStringLiteral("a\nb\t") << true << QStringLiteral("a\nb\\u0009");
}

void TestVocabularyTool::controlCharactersAreShown()
{
    QFETCH(QString, text);
    QFETCH(bool, ownLines);
    QFETCH(QString, shown);
    QCOMPARE(terminalText(text, ownLines ? LineBreaks::Kept : LineBreaks::Shown), shown);
}

// An import whose file name and labels carry escape sequences, then the list of vocabularies.
void TestVocabularyTool::toolPrintsNoControlSequence()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString escape = QStringLiteral("\x1b[2J\x1b]0;owned\a");
    // A picture in a format that is refused, so that its label is named in a report line.
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const bool refusedPicture = picture.save(&buffer, "tiff");
    QJsonArray images;
    QJsonObject button{{"id", "1"}, {"label", escape + QStringLiteral("Cat")}};
    if (refusedPicture) {
        button.insert("image_id", "1");
        images.append(QJsonObject{
            {"id", "1"}, {"data", QString::fromLatin1("data:image/tiff;base64," + tiff.toBase64())}});
    }
    // Windows allows no control characters in file names.
    QFile board(dir.filePath(QStringLiteral("board") + escape + QStringLiteral(".obf")));
    const bool escapedName = board.open(QIODevice::WriteOnly);
    if (!escapedName) {
        board.setFileName(dir.filePath(QStringLiteral("board.obf")));
        QVERIFY(board.open(QIODevice::WriteOnly));
    }
    board.write(QJsonDocument(QJsonObject{{"format", "open-board-0.1"},
                                          {"id", "b"},
                                          {"name", "b"},
                                          {"buttons", QJsonArray{button}},
                                          {"images", images}})
                    .toJson());
    board.close();

    // A set-up file whose unknown keys are quoted back, where Linux and where Windows look for it.
    for (const QString &place : {QStringLiteral("config"), QStringLiteral("appdata")}) {
        QVERIFY(QDir().mkpath(dir.filePath(place + QStringLiteral("/orvanel"))));
        QFile setup(dir.filePath(place + QStringLiteral("/orvanel/orvanel.ini")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("[General]\ncolour=\"\\x1b[2J\\x1b]0;owned\\x7\"\n");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("APPDATA"), dir.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("localappdata")));
    const auto run = [&env](const QStringList &arguments) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(ORVANEL_VOCABULARY_TOOL), arguments);
        tool.waitForFinished(120000);
        return tool.readAllStandardOutput() + tool.readAllStandardError();
    };
    const QByteArray imported =
        run({QStringLiteral("import"), board.fileName(), QStringLiteral("--name"), QStringLiteral("school"),
             QStringLiteral("--language"), QStringLiteral("english")});
    QVERIFY2(imported.contains("Imported \"school\""), imported.constData());
    const QByteArray listed = run({QStringLiteral("list")});
    const QByteArray failed = run({QStringLiteral("remove"), escape});
    const QByteArray shown = "\\u001B[2J\\u001B]0;owned\\u0007";
    for (const QByteArray &output : {imported, listed, failed}) {
        // Line breaks of our own are all the control characters that may be there.
        // Windows ends each line with CR LF: that CR is the system's, not one from a file.
        QVERIFY2(!QString::fromUtf8(output).replace(QLatin1String("\r\n"), QLatin1String("\n")).contains(
                     QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f\\x7f-\\x9f]"))),
                 output.toPercentEncoding(" \n\"/:,;()=.-_[]\\").constData());
    }
    if (refusedPicture)
        QVERIFY2(imported.contains("Picture of \"" + shown + "Cat\" is TIFF"), imported.constData());
    if (escapedName) {
        QVERIFY2(imported.contains("board" + shown + ".obf"), imported.constData());
        QVERIFY2(listed.contains("board" + shown + ".obf"), listed.constData());
    }
    QVERIFY2(failed.contains(shown), failed.constData());
    QVERIFY2(listed.contains("colour = \"" + shown), listed.constData());
}

ORVANEL_TEST_MAIN(TestVocabularyTool)
#include "tst_vocabularytool.moc"
