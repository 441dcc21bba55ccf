#include "testmain.h"
#include "vocabularyrecord.h"
#include "vocabularystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

using namespace orvanel;

class TestVocabularyStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aSwapKilledBetweenItsMovesIsRecovered_data();
    void aSwapKilledBetweenItsMovesIsRecovered();
    void aParkedCopyIsNeverTakenForALeftover();
    void replacingWithTwoMovesKeepsNothingParked();
    void namesFollowTheFileSystemsRule();

private:
    void _vocabulary(const QString &folder, const QByteArray &words);
    [[nodiscard]] QByteArray _words(const QString &name) const;

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VocabularyStore> _store;
};

namespace {
// What a kill leaves: the process stops right where it is, nothing after it runs.
struct Killed
{
};
} // namespace

void TestVocabularyStore::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _store = std::make_unique<VocabularyStore>(_dir->path() + QStringLiteral("/vocabularies"));
    QVERIFY(QDir().mkpath(_store->root()));
}

void TestVocabularyStore::_vocabulary(const QString &folder, const QByteArray &words)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/symbols")));
    QFile catalogue(folder + u'/' + vocabulary::catalogueFile);
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(words);
    QFile picture(folder + QStringLiteral("/symbols/1.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("picture of " + words);
}

QByteArray TestVocabularyStore::_words(const QString &name) const
{
    QFile catalogue(_store->folder(name) + u'/' + vocabulary::catalogueFile);
    return catalogue.open(QIODevice::ReadOnly) ? catalogue.readAll() : QByteArray("(none)");
}

// Where the system cannot exchange two folders in one step (Windows; NFS and many FUSE file systems
// on Linux), replacing a vocabulary takes two moves. A process killed between them has left the
// name without a folder: the next start of the app or the tool, or the next import, puts the old
// vocabulary back, whole, however old its folder is.
void TestVocabularyStore::aSwapKilledBetweenItsMovesIsRecovered_data()
{
    QTest::addColumn<int>("recoveredBy");
    QTest::newRow("at the next start") << 0;
    QTest::newRow("at the next import, its folder two days old") << 1;
}

void TestVocabularyStore::aSwapKilledBetweenItsMovesIsRecovered()
{
    QFETCH(int, recoveredBy);
    _vocabulary(_store->folder(QStringLiteral("School")), "old words");
    QString error;
    {
        auto work = _store->workFolder(error);
        QVERIFY2(work, qPrintable(error));
        work->setAutoRemove(false); // a killed process removes nothing
        _vocabulary(work->path(), "new words");
        SwapSteps steps;
        steps.exchange = false;
        steps.betweenMoves = [] { throw Killed{}; };
        bool killed = false;
        try {
            (void)_store->install(*work, QStringLiteral("School"), error, steps);
        } catch (const Killed &) {
            killed = true;
        }
        QVERIFY(killed);
    }
    QVERIFY(!_store->contains(QStringLiteral("School")));
    QVERIFY(_store->list().isEmpty());

    if (recoveredBy == 0) {
        const VocabularyStore restarted(_store->root());
        const QStringList lines = restarted.recover();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("\"School\" was put back")), qPrintable(lines.first()));
    } else {
        const VocabularyStore later(_store->root(), [] { return QDateTime::currentDateTimeUtc().addDays(2); });
        QVERIFY2(later.workFolder(error), qPrintable(error));
    }
    QCOMPARE(_words(QStringLiteral("School")), QByteArray("old words"));
    QVERIFY(QFileInfo::exists(_store->folder(QStringLiteral("School")) + QStringLiteral("/symbols/1.png")));
    QCOMPARE(_store->list().size(), 1);
    // Nothing is left parked, and a second recovery has nothing to say.
    QCOMPARE(QDir(_store->root()).entryList({QStringLiteral(".parked-*")}, QDir::Dirs | QDir::Hidden).size(), 0);
    QVERIFY(_store->recover().isEmpty());
}

// A parked copy whose vocabulary has its folder again (the swap finished, only the clean-up was
// killed) is the old one and goes; one whose name has no folder stays until it is put back.
void TestVocabularyStore::aParkedCopyIsNeverTakenForALeftover()
{
    _vocabulary(_store->folder(QStringLiteral("home")), "new words");
    _vocabulary(_store->root() + QStringLiteral("/.parked-home"), "old words");
    _vocabulary(_store->root() + QStringLiteral("/.parked-work"), "work words");
    // Cleared of leftovers long after: the parked "work" is older than any leftover limit.
    const VocabularyStore later(_store->root(), [] { return QDateTime::currentDateTimeUtc().addYears(1); });
    QString error;
    QVERIFY(later.workFolder(error));
    QCOMPARE(_words(QStringLiteral("home")), QByteArray("new words"));
    QCOMPARE(_words(QStringLiteral("work")), QByteArray("work words"));
    QVERIFY(!QFileInfo::exists(_store->root() + QStringLiteral("/.parked-home")));
}

void TestVocabularyStore::replacingWithTwoMovesKeepsNothingParked()
{
    _vocabulary(_store->folder(QStringLiteral("mine")), "old words");
    QString error;
    {
        auto work = _store->workFolder(error);
        QVERIFY(work);
        _vocabulary(work->path(), "new words");
        SwapSteps steps;
        steps.exchange = false;
        QVERIFY2(_store->install(*work, QStringLiteral("mine"), error, steps), qPrintable(error));
    }
    QCOMPARE(_words(QStringLiteral("mine")), QByteArray("new words"));
    QCOMPARE(QDir(_store->root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("mine")});
}

// The store, the tool and the set-up window compare names one way, the file system's: on Windows
// "school" is the folder "School", and replacing it keeps the spelling the set-up names it by.
void TestVocabularyStore::namesFollowTheFileSystemsRule()
{
    _vocabulary(_store->folder(QStringLiteral("School")), "old words");
    const bool same = vocabulary::sameName(QStringLiteral("School"), QStringLiteral("school"));
    QCOMPARE(_store->contains(QStringLiteral("school")), same);
    QCOMPARE(_store->storedName(QStringLiteral("school")), same ? QStringLiteral("School") : QString());
    QCOMPARE(_store->storedName(QStringLiteral("School")), QStringLiteral("School"));
    QVERIFY(!vocabulary::sameName(QString(), QStringLiteral("School")));

    QString error;
    {
        auto work = _store->workFolder(error);
        QVERIFY(work);
        _vocabulary(work->path(), "new words");
        QVERIFY2(_store->install(*work, QStringLiteral("school"), error), qPrintable(error));
    }
    QStringList expected{QStringLiteral("School")};
    if (!same)
        expected.append(QStringLiteral("school"));
    QStringList names;
    for (const auto &entry : _store->list())
        names.append(entry.name);
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(_words(QStringLiteral("school")), QByteArray("new words"));
}

ORVANEL_TEST_MAIN(TestVocabularyStore)
#include "tst_vocabularystore.moc"
