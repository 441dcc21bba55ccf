#include "rate.h"

#include "appcontext.h"
#include "catalogue.h"
#include "categoryselection.h"
#include "categoryspecific.h"
#include "fakeaudio.h"
#include "fakespeech.h"
#include "fakeurlopener.h"
#include "fileassetbundle.h"
#include "frequentwords.h"
#include "manualclock.h"
#include "navigator.h"
#include "preferences.h"
#include "quilletapp.h"
#include "recordingconsole.h"
#include "report.h"
#include "scancycle.h"
#include "setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>

namespace orvanel::bench {

using namespace std::chrono_literals;

namespace {

// How the highlight moves: a scan pattern of the set-up and whether a scan lights its first
// position at once. Each is one value of the person's set-up.
struct ScanChoice
{
    QString pattern;
    bool firstAtOnce = false;
    ScanPattern value = ScanPattern::Linear;
};

// Every scan set-up there is to measure: each pattern, with the first position lit one period
// after a scan starts (the standard) and at once.
QList<ScanChoice> scanChoices()
{
    QList<ScanChoice> out;
    for (const auto &[value, name] :
         {std::pair{ScanPattern::Linear, "linear"}, std::pair{ScanPattern::Rows, "rows"},
          std::pair{ScanPattern::Columns, "columns"}}) {
        for (bool atOnce : {false, true})
            out.append({QString::fromLatin1(name), atOnce, value});
    }
    return out;
}

void apply(const ScanChoice &choice, Setup &setup)
{
    setup.timing.pattern = choice.value;
    setup.timing.firstPositionAtOnce = choice.firstAtOnce;
}

// Whether a press now goes toward `wanted`: it is lit, or the row or column that holds it is.
bool pressNow(Screen *screen, int wanted)
{
    ScanCycle *cycle = screen->scanCycle();
    if (cycle && cycle->isTwoLevel() && !cycle->isInGroup()) {
        if (const ScanStep *group = cycle->litGroup())
            return group->positions.contains(wanted);
    }
    return screen->litScanPosition() == wanted;
}

// One word of the vocabulary: its category's place in the catalogue and its own in the category.
struct Word
{
    int category = 0;
    int symbol = 0;
    QString id;
    QString words;
};

QList<Word> vocabularyWords(const QList<Category> &categories)
{
    QList<Word> out;
    for (int c = 0; c < categories.size(); ++c) {
        for (int s = 0; s < categories[c].imageIds.size(); ++s) {
            const SymbolEntry &e = categories[c].imageIds[s];
            out.append({c, s, catalogue::textForm(e.value(QStringLiteral("id"))), catalogue::words(e)});
        }
    }
    return out;
}

// A seeded draw the same on every machine: std::mt19937's numbers are fixed by the standard, the
// distributions are not, so they are made here.
class Draw
{
public:
    explicit Draw(unsigned seed) : _engine(seed) {}
    double unit() { return _engine() / 4294967296.0; } // [0, 1)
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::mt19937 _engine;
};

// `choices` draws of a Zipf law (s = 1) over a random ranking of `words` words: the word ranked k
// comes with a chance in proportion to 1/k.
QList<int> zipfChoices(int words, int choices, unsigned seed)
{
    Draw draw(seed);
    QList<int> ranking(words);
    std::iota(ranking.begin(), ranking.end(), 0);
    for (int i = words - 1; i > 0; --i)
        std::swap(ranking[i], ranking[draw.below(i + 1)]);
    std::vector<double> cumulative(words);
    double sum = 0;
    for (int k = 0; k < words; ++k)
        cumulative[k] = (sum += 1.0 / (k + 1));
    QList<int> out;
    for (int i = 0; i < choices; ++i) {
        const double at = draw.unit() * sum;
        const auto k = std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin();
        out.append(ranking[std::min<int>(static_cast<int>(k), words - 1)]);
    }
    return out;
}

// The app as the person starts it: the real screens and bundle, fake speech, a manual clock, and
// the counts of Frequent in `countsFolder`.
struct App
{
    App(const Setup &chosen, const QString &countsFolder)
        : setup(chosen), files(QApplication::applicationDirPath()),
          frequent(
              countsFolder, [](const QString &) { return QString(); }, console)
    {
        applyStartValues(setup, preferences);
        speech.autoAnswer = true;
        root = std::make_unique<QuilletApp>(context);
        root->resize(1280, 800);
        root->show();
    }
    ~App() { root.reset(); }

    [[nodiscard]] Navigator &navigator() const { return root->navigator(); }

    // Waits, the clock standing still, for what the boards read on the bundle's worker thread.
    static void waitFor(const std::function<bool()> &done)
    {
        QTimer wake;
        wake.start(20);
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 60000)
                throw std::runtime_error("a board's catalogue never came");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // Time goes on to the next thing any timer does.
    void nextEvent()
    {
        const auto due = clock.nextDue();
        if (!due)
            throw std::runtime_error("nothing scans");
        clock.advance(*due - clock.now());
    }
    // One press and release of the switch (Space), through the app's own switch input.
    void press() const
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(root.get(), &down);
        QApplication::sendEvent(root.get(), &up);
    }

    test::ManualClock clock;
    test::RecordingConsole console;
    Preferences preferences;
    Setup setup;
    FileAssetBundle files;
    test::FakeSpeech speech;
    test::FakeAudio audio;
    test::FakeUrlOpener urls;
    FrequentWords frequent;
    const AppContext context{clock,       console, files,   speech,  audio,    urls,
                             preferences, setup,   nullptr, nullptr, &frequent};
    std::unique_ptr<QuilletApp> root;
};

// The position an ideal user waits for on a board of `perPage` places whose wanted item is on
// page `target`: its place there, else the arrow that gets there in fewer steps.
int wantedPosition(int perPage, int page, int pages, int target, int place)
{
    if (page == target)
        return place;
    const int forward = (target - page + pages) % pages;
    const int back = pages - forward;
    // A scan reaches the forward arrow after the places; the back arrow one step later.
    return forward * (perPage + 1) <= back * (perPage + 2) ? perPage : perPage + 1;
}

// Says `word` from a category board just opened: seconds from its opening to the press that
// speaks the word. The ideal user goes through Frequent when the word is there.
double sayWord(App &app, const Word &word)
{
    const auto start = app.clock.now();
    auto *categories =
        static_cast<CategorySelection *>(app.navigator().pushNamed(QStringLiteral("category_selection")));
    App::waitFor([categories] { return !categories->categories().isEmpty(); });
    const int n = categories->perPage();
    const bool frequentFirst = categories->frequentFirst();
    int category = word.category + (frequentFirst ? 1 : 0);
    int symbol = word.symbol;
    if (frequentFirst) {
        const QList<SymbolEntry> &top = categories->categories().first().imageIds;
        for (int i = 0; i < top.size(); ++i) {
            if (catalogue::textForm(top[i].value(QStringLiteral("id"))) == word.id &&
                catalogue::words(top[i]) == word.words) {
                category = 0;
                symbol = i;
                break;
            }
        }
    }
    const int categoryPages = static_cast<int>((categories->categories().size() + n - 1) / n);
    // The category board: wait for the wanted position, press; its card opens the symbols.
    for (;;) {
        const int wanted =
            wantedPosition(n, categories->currentPage(), categoryPages, category / n, category % n);
        if (pressNow(categories, wanted)) {
            const bool taking = categories->litScanPosition() == wanted;
            app.press();
            if (taking && wanted < n)
                break;
        } else {
            app.nextEvent();
        }
    }
    while (app.navigator().top() == categories)
        app.nextEvent();
    auto *board = qobject_cast<CategorySpecific *>(app.navigator().top());
    if (!board)
        throw std::runtime_error("no symbol board opened");
    App::waitFor([board] { return board->symbolCount() > 0; });
    const int symbolPages = static_cast<int>((board->symbolCount() + n - 1) / n);
    for (;;) {
        const int wanted =
            wantedPosition(n, static_cast<int>(board->currentPage()), symbolPages, symbol / n, symbol % n);
        if (pressNow(board, wanted)) {
            const bool taking = board->litScanPosition() == wanted;
            app.press();
            if (taking && wanted < n)
                break;
        } else {
            app.nextEvent();
        }
    }
    const double seconds = std::chrono::duration<double>(app.clock.now() - start).count();
    if (board->selectedIconIndex() != symbol)
        throw std::runtime_error("another word was chosen");
    app.navigator().pop(board);
    app.navigator().pop(categories);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double mean(const std::vector<double> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

struct Result
{
    double uniform = 0;
    double day1 = 0;
    double day10 = 0;
};

constexpr int days = 10;
constexpr int choicesPerDay = 100;
constexpr unsigned seed = 28;

// One set-up: the uniform mean over every word, and the Zipf days. With Frequent the app starts
// afresh each day, so Frequent learns; the uniform pass then runs as the eleventh day.
Result measure(const Setup &setup, const QList<Word> &words, const QList<int> &zipf)
{
    QTemporaryDir counts;
    Result result;
    const auto day = [&](const QList<int> &choices) {
        App app(setup, counts.path());
        std::vector<double> seconds;
        for (int w : choices)
            seconds.push_back(sayWord(app, words[w]));
        return mean(seconds);
    };
    for (int d = 1; d <= days; ++d) {
        // Without Frequent the days between learn nothing.
        if (!setup.frequentWords && d != 1 && d != days)
            continue;
        const double m = day(zipf.mid((d - 1) * choicesPerDay, choicesPerDay));
        if (d == 1)
            result.day1 = m;
        if (d == days)
            result.day10 = m;
    }
    QList<int> every(words.size());
    std::iota(every.begin(), every.end(), 0);
    result.uniform = day(every);
    return result;
}

QString seconds(double s)
{
    return QString::number(s, 'f', 1);
}

} // namespace

void measureRate(Report &report, QStringList &table)
{
    QFile file(QApplication::applicationDirPath() + u'/' + catalogue::path(QStringLiteral("english")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the English catalogue cannot be read");
    const QList<Word> words = vocabularyWords(catalogue::parseCategories(QString::fromUtf8(file.readAll())));
    const QList<int> zipf = zipfChoices(static_cast<int>(words.size()), days * choicesPerDay, seed);

    table << QStringLiteral("| Pattern | Per page | First at once | Uniform | Zipf day 1 | Zipf day 10 | "
                            "Uniform, Frequent | Zipf day 1, Frequent | Zipf day 10, Frequent |")
          << QStringLiteral("|---|---:|---|---:|---:|---:|---:|---:|---:|");
    for (const ScanChoice &scan : scanChoices()) {
        for (int perPage : {4, 9, 16}) {
            Setup setup;
            apply(scan, setup);
            setup.iconsPerPage = perPage;
            std::fprintf(stderr, "bench: rate, %s, %d per page\n", qPrintable(scan.pattern), perPage);
            const Result plain = measure(setup, words, zipf);
            setup.frequentWords = true;
            const Result frequent = measure(setup, words, zipf);
            table << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |")
                         .arg(scan.pattern)
                         .arg(perPage)
                         .arg(scan.firstAtOnce ? QStringLiteral("on") : QStringLiteral("off"))
                         .arg(seconds(plain.uniform), seconds(plain.day1), seconds(plain.day10),
                              seconds(frequent.uniform), seconds(frequent.day1), seconds(frequent.day10));
            if (perPage != 16)
                continue;
            const bool goalSetUp = scan.pattern == QLatin1String("rows") && scan.firstAtOnce;
            const QString name = QStringLiteral("%1, first %2, 16 per page")
                                     .arg(scan.pattern, scan.firstAtOnce ? QStringLiteral("at once")
                                                                         : QStringLiteral("after a period"));
            const QString key =
                QStringLiteral("rate.%1.%2.16")
                    .arg(scan.pattern, scan.firstAtOnce ? QStringLiteral("now") : QStringLiteral("later"));
            report.add({key + QStringLiteral(".uniform"),
                        QStringLiteral("rate"),
                        name + QStringLiteral(": uniform"),
                        QStringLiteral("s/word"),
                        {plain.uniform},
                        goalSetUp ? std::optional(16.0) : std::nullopt,
                        QStringLiteral("every built-in English word once, no Frequent, 2 s scan")});
            report.add({key + QStringLiteral(".day10"),
                        QStringLiteral("rate"),
                        name + QStringLiteral(": Frequent, Zipf day 10"),
                        QStringLiteral("s/word"),
                        {frequent.day10},
                        goalSetUp ? std::optional(12.0) : std::nullopt,
                        QStringLiteral("100 Zipf-drawn words on day 10 of 10, Frequent learning, 2 s scan")});
        }
    }
}

} // namespace orvanel::bench
