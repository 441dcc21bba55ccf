/*
 * Times the app's own work inside the bench process: reading catalogues, opening and paging
 * boards, scan ticks, taps, and importing, copying and saving personal vocabularies. Most
 * measurements drive a Rig, which is the app's window on a manual clock and mostly fake services.
 * Its settings and replaced texts go in before start(), and its frames are painted on demand, so a
 * timed span can end with a drawn frame. Samples are wall time, the UI thread's CPU time, the
 * longest gap between timer ticks, or memory, and they go to the Report as figures with an
 * optional goal. Setup that fails and many of the loads that come up short throw, so those end the
 * run instead of yielding a figure.
 */
#include "inprocess.h"

#include "appcontext.h"
#include "catalogue.h"
#include "categoryselection.h"
#include "categoryspecific.h"
#include "draftstore.h"
#include "fakeaudio.h"
#include "fakespeech.h"
#include "fakeurlopener.h"
#include "fileassetbundle.h"
#include "hostedtexttospeechfactory.h"
#include "manualclock.h"
#include "navigator.h"
#include "picturecache.h"
#include "preferences.h"
#include "probes.h"
#include "processspeechhostlauncher.h"
#include "quilletapp.h"
#include "recordingconsole.h"
#include "report.h"
#include "scanbutton.h"
#include "setup.h"
#include "vocabularyassetbundle.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"
#include "vocabularyrecord.h"
#include "vocabularystore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <ctime>

#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvanel::bench {

using namespace std::chrono_literals;

namespace {

// Serves two ways: as the path asked of a bundle, and as the place below a temporary folder where
// a generated catalogue is written so that a bundle rooted there finds it.
const QString englishPath = QStringLiteral("lib/assets/english_category.json");

// The real bundle, with some texts replaced.
class OverlayAssets final : public AssetBundle
{
public:
    // Holds the base by reference, so the base has to outlive this object.
    explicit OverlayAssets(AssetBundle &base) : _base(base) {}
    // A second text for the same path replaces the first. Answers already queued carry their own
    // copy and do not change.
    void setText(const QString &path, const QString &text) { _texts.insert(path, text); }

    void readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver) override
    {
        // Paths without a replacement go to the base untouched, with its own threading and timing.
        if (!_texts.contains(path)) {
            _base.readDecoded(path, context, std::move(decode), std::move(deliver));
            return;
        }
        // Without a receiver there is no thread to post the answer to, so neither callback runs.
        if (!context)
            return;
        // The answer is queued, so the caller has returned before it arrives, and Qt drops it if
        // the context object is destroyed first. Both callbacks run in the context's thread, so a
        // replaced text is decoded there. The cast is needed because invokeMethod takes a
        // non-const receiver.
        QMetaObject::invokeMethod(
            const_cast<QObject *>(context),
            [decode = std::move(decode), deliver = std::move(deliver), text = _texts.value(path)] {
                decode({true, text, {}});
                deliver();
            },
            Qt::QueuedConnection);
    }
    // This and the two reads below go straight to the base: a text set with setText is seen by
    // readDecoded and not by them.
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override
    {
        return _base.readBytes(path);
    }
    [[nodiscard]] AssetBytes readBinary(const QString &path) const override { return _base.readBinary(path); }
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override { return _base.resolve(path); }

private:
    AssetBundle &_base;
    QHash<QString, QString> _texts;
};

// Hands out handles of whichever engine is current.
class SwitchableSpeech final : public TextToSpeechFactory
{
public:
    explicit SwitchableSpeech(TextToSpeechFactory &initial) : target(&initial) {}
    [[nodiscard]] std::unique_ptr<TextToSpeech> create() override { return target->create(); }
    void prepareToSpeak() override { target->prepareToSpeak(); }
    // Not owned. It is looked up on every call, so changing it redirects later calls, while
    // handles already created stay with the factory that made them. Whoever points it at a
    // shorter-lived factory must point it back before that one is destroyed.
    TextToSpeechFactory *target;
};

// The app's window on fakes, a manual clock and the real bundle (or one under `bundleRoot`), with
// the personal vocabularies of `vocabularies` laid over it as the app lays them.
struct Rig
{
    // The bundles are stacked: the window reads from assets, which falls back to chosen, which is
    // built on files. The window itself is left to start(), so a caller can still replace texts,
    // set preferences or choose a vocabulary first.
    explicit Rig(const QString &bundleRoot = QApplication::applicationDirPath(), const QString &vocabularies = {})
        : files(bundleRoot), chosen(files, vocabularies, setup, preferences, console), assets(chosen), speech(fakeSpeech)
    {
        fakeSpeech.autoAnswer = true;
    }
    void start()
    {
        root = std::make_unique<QuilletApp>(context);
        root->resize(1280, 800);
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            throw std::runtime_error("the window was never exposed");
        drawFrame();
    }
    // Delivers what is queued (asset answers, layout requests), then paints what is dirty, as
    // the window's next frame does.
    void drawFrame() const
    {
        QCoreApplication::sendPostedEvents();
        // Sent directly, the request is handled before sendEvent returns, so a timed span includes
        // the painting and does not wait for the display's refresh.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(root.get(), &request);
    }
    [[nodiscard]] Navigator &navigator() const { return root->navigator(); }

    // Opens a symbol board and draws it with its symbols.
    CategorySpecific *openBoard(const QString &category) const
    {
        // The caller gets a plain pointer to use until close(); it must not be touched after that.
        auto *board = new CategorySpecific(context, navigator(), category);
        navigator().push(board);
        // An answer that is merely queued on this thread, as OverlayAssets gives, arrives here
        // without entering the event loop. Up to 100 rounds are tried before falling back to the
        // sleeping wait.
        for (int i = 0; i < 100 && board->symbolCount() == 0; ++i)
            QCoreApplication::sendPostedEvents();
        waitFor([board] { return board->symbolCount() > 0; });
        drawFrame();
        return board;
    }
    // A catalogue on disk is answered from the bundle's worker thread: this sleeps until the
    // answer, or a minute if it never comes (the timer wakes it to look).
    static void waitFor(const std::function<bool()> &done)
    {
        if (done())
            return;
        QTimer wake;
        // WaitForMoreEvents can sleep for as long as nothing happens. A tick every 100 ms makes it
        // return, so both the condition and the 60 s limit are looked at again.
        wake.start(100);
        QElapsedTimer waited;
        waited.start();
        // Nothing tells the caller which of the two conditions ended the wait, so one that depends
        // on the content has to check it afterwards.
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Opens the category board and draws it with its cards.
    CategorySelection *openCategories() const
    {
        auto *board = new CategorySelection(context, navigator());
        navigator().push(board);
        // Any category at all ends the wait. Callers that know the right number compare it
        // themselves.
        waitFor([board] { return !board->categories().isEmpty(); });
        drawFrame();
        return board;
    }
    void close(Screen *board) const
    {
        navigator().pop(board);
        // Deferred deletions are not carried out by a plain sendPostedEvents() at this loop level,
        // so they are asked for by type. Otherwise popped boards waiting for deletion could pile
        // up over the runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Repaints what lies beneath the closed board now, so that this work does not fall into
        // the next timed span.
        drawFrame();
    }

    // The order of these members matters: each bundle and the speech switch come after what they
    // wrap, the context after all it refers to, and the window last, so that it is destroyed
    // first.
    test::ManualClock clock;
    test::RecordingConsole console;
    Preferences preferences;
    Setup setup;
    FileAssetBundle files;
    VocabularyAssetBundle chosen;
    OverlayAssets assets;
    test::FakeSpeech fakeSpeech;
    SwitchableSpeech speech;
    test::FakeAudio audio;
    test::FakeUrlOpener urls;
    // The app is given the outer layers, assets and speech, not files and fakeSpeech. That is what
    // lets a measurement swap texts or engines under a running window.
    const AppContext context{clock, console, assets, speech, audio, urls, preferences, setup, nullptr};
    std::unique_ptr<QuilletApp> root;
};

// CPU time this thread has used.
double uiThreadCpuMs()
{
    timespec now{};
    // Counts the calling thread only, so both ends of a span must be read on the UI thread. Time
    // asleep and decoding on a worker thread do not show up in the difference.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A timer on the UI thread: the longest gap between its ticks is the longest the UI could not
// react meanwhile.
class GapMeter
{
public:
    explicit GapMeter(int periodMs)
    {
        // A coarse timer may drift by some milliseconds, which would read as a UI that could not
        // react.
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const qint64 now = monotonicNs();
            // The gap includes the timer's own period: with a 5 ms period an idle thread reads
            // about 5, not 0. A block is recorded only by the first tick after it, so the event
            // loop has to run once more before longestMs() is read.
            _longest = std::max(_longest, static_cast<double>(now - _last) / 1e6);
            _last = now;
        });
        _ticker.start(periodMs);
    }
    // Forgets the gaps so far: the next one counts from now.
    void restart()
    {
        _last = monotonicNs();
        _longest = 0;
    }
    [[nodiscard]] double longestMs() const { return _longest; }

private:
    QTimer _ticker;
    qint64 _last = monotonicNs();
    double _longest = 0;
};

// Counts paint events of the bench window, to show that each timed frame really painted.
class PaintCounter final : public QObject
{
public:
    // A filter on the application object sees events for the objects of the main thread. Each
    // repainted widget gets its own paint event, so one frame can add many to the count.
    PaintCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on to its receiver; true would swallow it and nothing
        // would be painted.
        return false;
    }
};

// Turns the asynchronous read into a blocking one. It throws if no answer comes within 10 s or if
// the answer says the read failed, so a returned text was really read.
QString readNow(AssetBundle &assets, const QString &path)
{
    QObject context;
    std::optional<AssetText> got;
    assets.readText(path, &context, [&got](const AssetText &t) { got = t; });
    // Read on the bundle's worker thread; its answer is posted back here.
    QElapsedTimer waited;
    waited.start();
    while (!got && waited.elapsed() < 10000) {
        // Polls and yields instead of sleeping, because this wait lies inside timed loads, where a
        // sleep's granularity would be added to the result.
        QCoreApplication::sendPostedEvents();
        QThread::yieldCurrentThread();
    }
    if (!got || !got->ok)
        throw std::runtime_error(("cannot read " + path).toStdString());
    return got->text;
}

// `categories` categories of `symbols` symbols each, shaped like the shipped catalogue.
QByteArray generatedCatalogue(int categories, int symbols)
{
    QJsonArray list;
    // Numbering starts at 1, so the last of 1,000 categories is "Category 1000", the name
    // measureCatalogue looks up. Its first symbol has the id "c1000s1" and the text "word
    // c1000s1", which keeps every id in the file distinct.
    for (int c = 1; c <= categories; ++c) {
        QJsonArray entries;
        for (int s = 1; s <= symbols; ++s) {
            const QString id = QStringLiteral("c%1s%2").arg(c).arg(s);
            entries.append(QJsonObject{{"id", id}, {"text", QJsonArray{QStringLiteral("word %1").arg(id)}}});
        }
        list.append(QJsonObject{{"name", QStringLiteral("Category %1").arg(c)}, {"imageIds", entries}});
    }
    return QJsonDocument(QJsonObject{{"categories", list}}).toJson(QJsonDocument::Indented);
}

// The shipped English catalogue plus one category holding every symbol once, for page turns
// through real pictures.
QString catalogueWithEverything(const QString &english)
{
    QJsonObject root = QJsonDocument::fromJson(english.toUtf8()).object();
    QJsonArray categories = root.value(QStringLiteral("categories")).toArray();
    QJsonArray all;
    QSet<QString> seen;
    for (const QJsonValue &category : std::as_const(categories)) {
        for (const QJsonValue &symbol : category.toObject().value(QStringLiteral("imageIds")).toArray()) {
            // Ids are compared in their text form. A symbol found in several categories is kept
            // from the first one, and the order of the catalogue is preserved.
            const QString id = catalogue::textForm(symbol.toObject().value(QStringLiteral("id")));
            if (!seen.contains(id)) {
                seen.insert(id);
                all.append(symbol);
            }
        }
    }
    categories.append(QJsonObject{{"name", "Everything"}, {"imageIds", all}});
    // The array taken out above is a copy, so the extended one has to be put back into the root.
    root.insert(QStringLiteral("categories"), categories);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// Gives one wall-time sample per run. Everything in the step counts, so callers with preparation
// or cleanup to leave out loop themselves and take timed(1, ...).front() around the part that
// matters.
template<typename Step>
std::vector<double> timed(int runs, Step step)
{
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        const qint64 start = monotonicNs();
        step();
        out.push_back(msSince(start));
    }
    return out;
}

// Fills in the unit for figures in milliseconds. Without a goal the figure is reported with no
// target to meet.
Figure ms(const QString &key, const QString &group, const QString &label, std::vector<double> runs,
          std::optional<double> goal = std::nullopt, const QString &note = {})
{
    return {key, group, label, QStringLiteral("ms"), std::move(runs), goal, note};
}

} // namespace

void measureLargeCatalogues(Report &report, int runs);

void measureCatalogue(Report &report, int runs)
{
    FileAssetBundle shipped(QApplication::applicationDirPath());
    // Every result's size is added here, so the work has a visible effect and cannot be optimised
    // away. The total also shows at the end whether anything was parsed at all.
    qsizetype sink = 0;
    report.add(ms(QStringLiteral("catalogue.english"), QStringLiteral("catalogue"),
                  QStringLiteral("load + convert English catalogue (12 x ~15)"), timed(runs, [&] {
                      // The read is repeated in each run, so the figure covers the trip to the
                      // worker thread and back as well as the parsing.
                      sink += catalogue::parseCategories(readNow(shipped, englishPath)).size();
                  })));
    const QString english = readNow(shipped, englishPath);
    // Taking the name from the same text means the lookup below must find it, which is why its
    // result is dereferenced without a check.
    const QString lastEnglish = catalogue::parseCategories(english).last().name;
    report.add(ms(QStringLiteral("catalogue.english.find"), QStringLiteral("catalogue"),
                  QStringLiteral("findSymbols, last English category"), timed(runs, [&] {
                      sink += catalogue::findSymbols(english, lastEnglish)->size();
                  })));

    QTemporaryDir dir;
    // QFile creates the file but not the folders above it.
    QDir().mkpath(dir.filePath(QStringLiteral("lib/assets")));
    QFile file(dir.filePath(englishPath));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the generated catalogue");
    file.write(generatedCatalogue(1000, 10));
    // Closing flushes the buffered text; the bundle made next reads the file from disk.
    file.close();
    FileAssetBundle generated(dir.path());
    report.add(ms(QStringLiteral("catalogue.generated"), QStringLiteral("catalogue"),
                  QStringLiteral("load + convert 1,000 x 10 catalogue"), timed(runs, [&] {
                      sink += catalogue::parseCategories(readNow(generated, englishPath)).size();
                  }),
                  50.0));
    const QString big = readNow(generated, englishPath);
    report.add(ms(QStringLiteral("catalogue.generated.find"), QStringLiteral("catalogue"),
                  QStringLiteral("findSymbols, last of 1,000 categories"), timed(runs, [&] {
                      sink += catalogue::findSymbols(big, QStringLiteral("Category 1000"))->size();
                  })));
    if (sink == 0)
        throw std::runtime_error("the catalogues read as empty");
    measureLargeCatalogues(report, runs);
}

void measureLargeCatalogues(Report &report, int runs)
{
    // One category of many symbols, read and decoded by the real bundle on its worker thread,
    // from the board's creation to the frame that shows its first page. What counts is the UI
    // thread's own CPU time over that span: the work it does, whatever else runs on the machine.
    // In other runs a 5 ms timer on the UI thread gives the longest time it could not react, which
    // on a busy machine also holds the time it waited for a core.
    QTemporaryDir dir;
    // The bundle root is this temporary folder, so the generated file takes the place of the
    // shipped catalogue for this window.
    QDir().mkpath(dir.filePath(QStringLiteral("lib/assets")));
    Rig rig(dir.path());
    rig.start();
    constexpr double frameMs = 16.0;
    int largest = 0;
    QString largestNote;
    for (const int symbols : {1000, 10000, 100000, 190000}) { // the last just under the size limit
        const QByteArray text = generatedCatalogue(1, symbols);
        // The same path is rewritten for each size while the window stays open. The symbol count
        // checked after each load would expose a board filled from an earlier size.
        QFile file(dir.filePath(englishPath));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write the generated catalogue");
        file.close();
        std::vector<double> cpu;
        std::vector<double> gaps;
        std::vector<double> loads;
        // Each run twice: once for the CPU time alone, once with the timer for the gap (its ticks
        // would count as UI work).
        for (int run = 0; run < 2 * std::min(runs, 5); ++run) {
            const bool timed = run % 2 == 0;
            // Lives for one pass only, so its timer is gone before the next CPU measurement
            // begins.
            std::optional<GapMeter> meter;
            if (!timed)
                meter.emplace(5);
            // Comes before the clocks are read, so that whatever it handles is outside the span.
            runFor(10);
            const qint64 start = monotonicNs();
            const double cpuStart = uiThreadCpuMs();
            // The meter has been ticking since it was made; its gaps up to now do not belong to
            // the opening.
            if (meter)
                meter->restart();
            auto *board = new CategorySpecific(rig.context, rig.navigator(), QStringLiteral("Category 1"));
            rig.navigator().push(board);
            // This frame may still be without symbols. It belongs to the span because the user's
            // window would draw it while the catalogue loads.
            rig.drawFrame();
            // Sleeps until an event comes (the answer, a tick), so waiting costs next to nothing.
            QElapsedTimer waited;
            waited.start();
            while (board->symbolCount() != symbols && waited.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Catches both a timeout and a board with the wrong number of symbols, and puts the
            // console's lines into the message, where a load error may have been logged.
            if (board->symbolCount() != symbols)
                throw std::runtime_error(QStringLiteral("the catalogue of %1 symbols did not load: %2")
                                             .arg(QString::number(symbols), rig.console.lines.join(u'/'))
                                             .toStdString());
            // The first frame with the symbols on it ends the measured work; closing the board
            // comes after the samples are taken.
            rig.drawFrame();
            if (timed) {
                cpu.push_back(uiThreadCpuMs() - cpuStart);
                loads.push_back(msSince(start));
            } else {
                runFor(10); // the tick after the frame closes its gap
                gaps.push_back(meter->longestMs());
            }
            rig.close(board);
        }
        // Decimal megabytes: 1,500,000 bytes read as "1.5 MB".
        const QString size = QStringLiteral("%1 MB").arg(static_cast<double>(text.size()) / 1e6, 0, 'f', 1);
        report.add(ms(QStringLiteral("catalogue.large.ui%1").arg(symbols), QStringLiteral("catalogue"),
                      QStringLiteral("UI-thread CPU, opening a board of %L1 symbols").arg(symbols), cpu, frameMs,
                      QStringLiteral("%1 catalogue; shown after %2 ms; longest UI gap %3 ms (medians)")
                          .arg(size)
                          .arg(median(loads), 0, 'f', 0)
                          .arg(median(gaps), 0, 'f', 1)));
        // Sizes are tried in rising order, so a later one that fits replaces an earlier one. If
        // none fits, the figure reported below is 0 and its size text stays empty.
        if (median(cpu) <= frameMs) {
            largest = symbols;
            largestNote = size;
        }
    }
    report.add({QStringLiteral("catalogue.large.withinFrame"), QStringLiteral("catalogue"),
                QStringLiteral("largest one-category board opened within a frame"), QStringLiteral("symbols"),
                {static_cast<double>(largest)}, std::nullopt,
                QStringLiteral("the largest tried (%1 catalogue) whose UI-thread work stayed within %2 ms")
                    .arg(largestNote)
                    .arg(frameMs)});
}

void measureBoardsAndSpeech(Report &report, int runs)
{
    Rig rig;
    // Must happen before start(). The text is read from files, beneath the overlay, so the extra
    // category is added to the shipped catalogue.
    rig.assets.setText(englishPath, catalogueWithEverything(readNow(rig.files, englishPath)));
    rig.preferences.iconsPerPage = 16;
    rig.start();
    PaintCounter paints;
    PictureCache &pictures = rig.navigator().pictures();
    const QString food = QStringLiteral("Food");

    // Opening a board of 16 cards.
    std::vector<double> cold;
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        // The cache is emptied before every opening, outside the timing, since the opening before
        // it has filled it again.
        pictures.clear();
        CategorySpecific *board = nullptr;
        cold.push_back(timed(1, [&] { board = rig.openBoard(food); }).front());
        // 16 symbols are exactly one page at 16 icons per page, so the timed frame shows them all.
        if (board->symbolCount() != 16)
            throw std::runtime_error("the Food board did not load its 16 symbols");
        rig.close(board);
    }
    // An untimed opening, so that the first warm run already finds the pictures in the cache.
    rig.close(rig.openBoard(food));
    for (int i = 0; i < runs; ++i) {
        CategorySpecific *board = nullptr;
        warm.push_back(timed(1, [&] { board = rig.openBoard(food); }).front());
        rig.close(board);
    }
    report.add(ms(QStringLiteral("boards.open.cold"), QStringLiteral("boards"),
                  QStringLiteral("open 16-card board, picture cache empty"), cold, std::nullopt,
                  QStringLiteral("construction, catalogue answer, first frame; decodes 16 PNGs")));
    report.add(ms(QStringLiteral("boards.open.warm"), QStringLiteral("boards"),
                  QStringLiteral("open 16-card board, picture cache warm"), warm, 16.0));

    // The same with the real engine starting at that moment: its construction must not reach
    // the board, nor the UI thread while it runs.
    {
        std::vector<double> withEngine;
        std::vector<double> longestGap;
        std::vector<double> readyAfter;
        // Each pass starts a real speech engine, so no more than five are made however many runs
        // are asked for.
        const int engineRuns = std::min(runs, 5);
        for (int i = 0; i < engineRuns; ++i) {
            // Taken before the engine is constructed, so the "ready after" time also includes
            // opening and closing the board.
            const qint64 start = monotonicNs();
            auto engine = std::make_unique<HostedTextToSpeechFactory>(
                rig.clock, rig.console, std::make_unique<ProcessSpeechHostLauncher>(), SpeechHostTiming{});
            // From here on the window speaks through the starting engine. The order of the undoing
            // matters: the board is closed, the switch goes back to the fake, and only then is the
            // engine destroyed, so nothing is left pointing at it.
            rig.speech.target = engine.get();
            CategorySpecific *board = nullptr;
            withEngine.push_back(timed(1, [&] { board = rig.openBoard(food); }).front());
            rig.close(board);
            rig.speech.target = &rig.fakeSpeech;

            // A 5 ms timer on the UI thread until the engine answers: its longest gap is the
            // longest the UI could not react.
            QObject context;
            bool ready = false;
            // The answer to this question serves as the sign that the engine is up.
            engine->voiceName(&context, [&ready](const QString &) { ready = true; });
            GapMeter meter(5);
            // A start that takes over a minute adds no sample, so these two lists can be shorter
            // than withEngine.
            if (runUntil([&ready] { return ready; }, 60000)) {
                longestGap.push_back(meter.longestMs());
                readyAfter.push_back(msSince(start));
            }
            engine.reset();
        }
        report.add(ms(QStringLiteral("boards.open.engine"), QStringLiteral("boards"),
                      QStringLiteral("open 16-card board, warm, real engine starting"), withEngine, 16.0));
        report.add(ms(QStringLiteral("speech.engineStartGap"), QStringLiteral("speech"),
                      QStringLiteral("longest UI-thread gap while the real engine starts"), longestGap, std::nullopt,
                      QStringLiteral("a 5 ms timer on the UI thread; engine ready after %1 ms (median)")
                          .arg(median(readyAfter), 0, 'f', 0)));
    }

    // Page turns through every shipped picture, 16 to a page.
    {
        CategorySpecific *board = rig.openBoard(QStringLiteral("Everything"));
        auto *forward = board->findChild<ScanButton *>(QStringLiteral("forwardArrow"));
        // Rounds up: 180 symbols give 195 / 16 = 12 pages, and 176 give 191 / 16 = 11.
        const qint64 pages = (board->symbolCount() + 15) / 16;
        // The click is handled at once and the frame drawn right after it, so one call is a whole
        // turn as the user sees it.
        const auto turn = [&] {
            forward->click();
            rig.drawFrame();
        };
        std::vector<double> coldTurns;
        for (int i = 0; i < runs; ++i) {
            // Emptied before each turn, so the pictures of the page turned to have to be decoded
            // again.
            pictures.clear();
            coldTurns.push_back(timed(1, turn).front());
        }
        // As many untimed turns as there are pages load the pictures that the warm turns are to
        // find in the cache.
        for (qint64 i = 0; i < pages; ++i)
            turn();
        const int before = paints.count;
        const std::vector<double> warmTurns = timed(runs, turn);
        const double paintsPerTurn = static_cast<double>(paints.count - before) / runs;
        report.add(ms(QStringLiteral("boards.turn.cold"), QStringLiteral("boards"),
                      QStringLiteral("page turn, picture cache empty"), coldTurns));
        report.add(ms(QStringLiteral("boards.turn.warm"), QStringLiteral("boards"),
                      QStringLiteral("page turn, picture cache warm"), warmTurns, 8.0,
                      QStringLiteral("%1 pages of real pictures; %2 widget paints per turn")
                          .arg(pages)
                          .arg(paintsPerTurn, 0, 'f', 0)));
        rig.close(board);
    }

    // One scan tick: the clock moves, the highlight moves, the frame is painted.
    {
        CategorySpecific *board = rig.openBoard(food);
        // At 16 icons per page this is 19, so at least 19 ticks are timed even when fewer runs are
        // asked for, and the samples are not just a few neighbouring positions.
        const int positions = static_cast<int>(board->iconsPerPage()) + 3;
        const int before = paints.count;
        const std::vector<double> ticks = timed(std::max(runs, positions), [&] {
            rig.clock.advance(2000ms);
            rig.drawFrame();
        });
        // Divided by the ticks really made, which can be more than runs.
        const double paintsPerTick = static_cast<double>(paints.count - before) / static_cast<double>(ticks.size());
        report.add(ms(QStringLiteral("boards.tick"), QStringLiteral("boards"),
                      QStringLiteral("scan tick redraw, 16-card board"), ticks, 2.0,
                      QStringLiteral("%1 widget paints per tick").arg(paintsPerTick, 0, 'f', 1)));

        // A tap while a card is lit, to the engine's speak call.
        while (board->litScanPosition() != 0)
            rig.clock.advance(2000ms);
        // The loop above has moved the highlight on to position 0; this paints it before the taps.
        // The clock is not advanced during the taps, so no scan tick of its making moves the
        // highlight.
        rig.drawFrame();
        QWidget *body = board->findChild<QWidget *>(QStringLiteral("body"));
        // Only the latest call is looked at, so a speak call followed by some other call would not
        // count.
        const auto spoken = [&rig] {
            return !rig.fakeSpeech.calls.isEmpty() && rig.fakeSpeech.calls.last().startsWith(QStringLiteral("speak "));
        };
        std::vector<double> taps;
        for (int i = 0; i < runs; ++i) {
            // Without this the speak call of the previous tap would satisfy the check at once.
            rig.fakeSpeech.calls.clear();
            taps.push_back(timed(1, [&] {
                // The click goes to a corner of the body rather than to the card: the tap is
                // expected to choose whatever is lit. The steps that follow are delivered from the
                // queue, in at most 1,000 rounds, and the check after the timing rejects a tap
                // that never got through.
                QTest::mouseClick(body, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
                for (int k = 0; k < 1000 && !spoken(); ++k)
                    QCoreApplication::sendPostedEvents();
            }).front());
            if (!spoken())
                throw std::runtime_error("a tap on a lit symbol did not reach the engine");
            rig.drawFrame();
        }
        // The calls joined into the note are those recorded since the last tap began.
        report.add(ms(QStringLiteral("speech.tap"), QStringLiteral("speech"),
                      QStringLiteral("tap on lit symbol to engine speak call"), taps, 1.0,
                      QStringLiteral("fake engine answering at once; ") + rig.fakeSpeech.calls.join(QStringLiteral(" / "))));
        rig.close(board);
    }

    // The home menu's tick, for comparison.
    {
        // The boards opened above have been closed, so the ticks now fall on the home menu.
        const int before = paints.count;
        const std::vector<double> ticks = timed(runs, [&] {
            rig.clock.advance(2000ms);
            rig.drawFrame();
        });
        report.add(ms(QStringLiteral("boards.tick.home"), QStringLiteral("boards"),
                      QStringLiteral("scan tick redraw, home menu"), ticks, 2.0,
                      QStringLiteral("%1 widget paints per tick")
                          .arg(static_cast<double>(paints.count - before) / runs, 0, 'f', 1)));
    }
}

void measureVocabularyBoards(Report &report, int runs)
{
    // A personal vocabulary of 5,000 symbols made as a caregiver gets one: an Open Board set (written
    // by the app's own exporter from a generated catalogue) imported into a store in a temporary
    // folder, then chosen for English.
    constexpr int categoryCount = 100;
    // 100 categories of 50 symbols make the 5,000 in the labels; the import check below multiplies
    // the same two constants.
    constexpr int symbolsEach = 50;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    // Laid out like a real bundle, because the exporter takes this folder as the place of the
    // built-in vocabulary.
    QDir().mkpath(source + QStringLiteral("/lib/assets"));
    QFile file(source + u'/' + englishPath);
    const QByteArray text = generatedCatalogue(categoryCount, symbolsEach);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the generated catalogue");
    file.close();
    const VocabularyStore store(work.filePath(QStringLiteral("vocabularies")));
    const QString set = work.filePath(QStringLiteral("personal.obz"));
    // The store is still empty here: what is exported is the built-in vocabulary, that is, the
    // generated catalogue in the source folder.
    const ExportResult exported = VocabularyExporter(source, store).write(vocabulary::builtin, QStringLiteral("english"), set);
    if (!exported.ok())
        throw std::runtime_error(exported.error.toStdString());
    const QString name = QStringLiteral("Personal");
    const qint64 importStart = monotonicNs();
    const ImportResult imported = VocabularyImporter(store).import(set, name, QStringLiteral("english"));
    // Imported once only, so this figure is a single sample however many runs are asked for.
    const double importMs = msSince(importStart);
    // A partial import would make every board figure below look better than it is, so the count
    // has to be exactly 5,000.
    if (!imported.ok() || imported.record.symbols != categoryCount * symbolsEach)
        throw std::runtime_error(("the generated set did not import whole: " + imported.error).toStdString());
    report.add({QStringLiteral("vocabulary.import5000"), QStringLiteral("vocabulary"),
                QStringLiteral("import a set of 5,000 symbols, in process"), QStringLiteral("ms"), {importMs},
                std::nullopt,
                QStringLiteral("%1 boards of %2 buttons without pictures: a card drawn for each; %3 MB set")
                    .arg(categoryCount)
                    .arg(symbolsEach)
                    .arg(static_cast<double>(QFileInfo(set).size()) / 1e6, 0, 'f', 1)});

    Rig rig(QApplication::applicationDirPath(), store.root());
    // Has to come before start(), so that the window's first read already meets the chosen
    // vocabulary.
    chooseVocabulary(rig.setup, QStringLiteral("english"), name);
    rig.preferences.iconsPerPage = 16;
    rig.start();
    PictureCache &pictures = rig.navigator().pictures();

    QString first;
    const auto openCategories = [&] {
        CategorySelection *board = rig.openCategories();
        if (board->categories().size() != categoryCount)
            throw std::runtime_error(QStringLiteral("the category board shows %1 categories: %2")
                                         .arg(board->categories().size())
                                         .arg(rig.console.lines.join(u'/'))
                                         .toStdString());
        // Remembered for the symbol boards timed later, which open the category shown first.
        first = board->categories().first().name;
        return board;
    };
    // Wall time of each opening, and the UI thread's own CPU time in it (the catalogue is decoded
    // on the bundle's worker thread meanwhile).
    struct Openings
    {
        std::vector<double> wall;
        std::vector<double> cpu;
        // The CPU clock is read outside the wall clock at both ends, so each span covers the whole
        // opening. The board is returned so that the caller can check and close it untimed.
        Screen *add(const std::function<Screen *()> &open)
        {
            const double cpuStart = uiThreadCpuMs();
            const qint64 start = monotonicNs();
            Screen *board = open();
            wall.push_back(msSince(start));
            cpu.push_back(uiThreadCpuMs() - cpuStart);
            return board;
        }
        [[nodiscard]] QString cpuNote() const
        {
            return QStringLiteral("UI-thread CPU %1 ms (median)").arg(median(cpu), 0, 'f', 1);
        }
    };
    Openings cold;
    Openings warm;
    // With 5 runs, passes 0 to 4 clear the cache and count as cold, 5 to 9 as warm. The last cold
    // opening leaves its pictures behind for the first warm one.
    for (int i = 0; i < 2 * runs; ++i) {
        const bool empty = i < runs;
        if (empty)
            pictures.clear();
        rig.close((empty ? cold : warm).add([&]() -> Screen * { return openCategories(); }));
    }
    const QString size = QStringLiteral("%1 MB catalogue")
                             .arg(static_cast<double>(QFileInfo(store.folder(name) + u'/' + vocabulary::catalogueFile).size()) / 1e6,
                                  0, 'f', 1);
    report.add(ms(QStringLiteral("vocabulary.categories.cold"), QStringLiteral("vocabulary"),
                  QStringLiteral("open category board, 5,000 symbols, cache empty"), cold.wall, std::nullopt,
                  QStringLiteral("%1 categories, 16 cards a page; %2 read and decoded, first frame; %3")
                      .arg(categoryCount)
                      .arg(size, cold.cpuNote())));
    report.add(ms(QStringLiteral("vocabulary.categories.warm"), QStringLiteral("vocabulary"),
                  QStringLiteral("open category board, 5,000 symbols, cache warm"), warm.wall, std::nullopt,
                  warm.cpuNote()));

    // Its first symbol board, opened over it as a choice does.
    CategorySelection *categories = openCategories();
    Openings symbolsCold;
    Openings symbolsWarm;
    for (int i = 0; i < 2 * runs; ++i) {
        const bool empty = i < runs;
        if (empty)
            pictures.clear();
        // add() returns the common base type. The cast holds because the function passed in
        // returns what openBoard() made.
        auto *board = static_cast<CategorySpecific *>(
            (empty ? symbolsCold : symbolsWarm).add([&]() -> Screen * { return rig.openBoard(first); }));
        if (board->symbolCount() != symbolsEach)
            throw std::runtime_error("the first symbol board did not load its symbols");
        rig.close(board);
    }
    rig.close(categories);
    report.add(ms(QStringLiteral("vocabulary.symbols.cold"), QStringLiteral("vocabulary"),
                  QStringLiteral("open its first symbol board, cache empty"), symbolsCold.wall, std::nullopt,
                  QStringLiteral("%1 symbols, 16 a page, over the category board; %2").arg(symbolsEach).arg(symbolsCold.cpuNote())));
    report.add(ms(QStringLiteral("vocabulary.symbols.warm"), QStringLiteral("vocabulary"),
                  QStringLiteral("open its first symbol board, cache warm"), symbolsWarm.wall, std::nullopt,
                  symbolsWarm.cpuNote()));
}

// A caregiver's save of a personal vocabulary of 5,000 symbols: one word changed, the whole
// vocabulary written through the store's work folder and swap; then the first board of it.
void measureVocabularySave(Report &report, int runs)
{
    constexpr int categoryCount = 100;
    constexpr int symbolsEach = 50;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    QDir().mkpath(source + QStringLiteral("/lib/assets"));
    QFile file(source + u'/' + englishPath);
    const QByteArray text = generatedCatalogue(categoryCount, symbolsEach);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the generated catalogue");
    file.close();
    const VocabularyStore store(work.filePath(QStringLiteral("vocabularies")));
    const QString name = QStringLiteral("Personal");
    QString error;
    // Made as "Make my own copy" makes it: the generated catalogue has no pictures, so each symbol
    // gets its card drawn.
    const auto builtin = draftstore::open(store, source, {}, QStringLiteral("english"), error);
    // No draft means the reason is in error, which open() takes as its last argument.
    if (!builtin)
        throw std::runtime_error(error.toStdString());
    const qint64 copyStart = monotonicNs();
    const draftstore::Result copied =
        draftstore::save(store, *builtin, name, draftstore::Mode::New, builtin->record());
    const double copyMs = msSince(copyStart);
    if (copied.status != draftstore::Result::Status::Saved)
        throw std::runtime_error(copied.error.toStdString());
    // Made once, so the figure has a single sample. The copy also has to exist before the loop
    // below can open and replace it.
    report.add(ms(QStringLiteral("edit.copy5000"), QStringLiteral("edit"),
                  QStringLiteral("make my own copy of 5,000 symbols"), {copyMs}, std::nullopt,
                  QStringLiteral("%1 categories of %2, a card drawn for each").arg(categoryCount).arg(symbolsEach)));

    std::vector<double> saves;
    std::vector<double> peaks;
    const qint64 pid = getpid();
    for (int i = 0; i < runs; ++i) {
        // The draft is opened anew from the store in each run and before the clock starts, so the
        // previous save is read back and the figure covers the saving alone.
        auto draft = draftstore::open(store, source, name, {}, error);
        // setWords answers with an empty text when it has worked. The new words carry the run
        // number, so each save differs from the one before, even when run 100 comes back to
        // category 0.
        if (!draft || !draft->setWords(i % categoryCount, 0, QStringLiteral("changed %1").arg(i)).isEmpty())
            throw std::runtime_error(("cannot open the copy: " + error).toStdString());
        // The peak is counted from here: Linux resets it on "5" to clear_refs.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Without the reset VmHWM would keep the highest mark since the process started, and an
        // earlier, larger peak would hide this save's own.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        // Read after the reset and before the save, as the base that the peak is measured from.
        const qint64 before = statusKb(pid, "VmRSS").value_or(0);
        const qint64 start = monotonicNs();
        const draftstore::Result saved = draftstore::save(store, *draft, name, draftstore::Mode::Replace, draft->record());
        saves.push_back(msSince(start));
        if (saved.status != draftstore::Result::Status::Saved)
            throw std::runtime_error(saved.error.toStdString());
        // The values are in kB: a peak of 260,000 over a base of 200,000 gives 60 MB.
        peaks.push_back(static_cast<double>(statusKb(pid, "VmHWM").value_or(0) - before) / 1000.0);
    }
    const QString size = QStringLiteral("%1 MB catalogue")
                             .arg(static_cast<double>(QFileInfo(store.folder(name) + u'/' + vocabulary::catalogueFile).size()) / 1e6,
                                  0, 'f', 1);
    report.add(ms(QStringLiteral("edit.save5000"), QStringLiteral("edit"),
                  QStringLiteral("save a vocabulary of 5,000 symbols, one word changed"), saves, std::nullopt,
                  QStringLiteral("%1; pictures kept linked into a work folder, every file synced, swapped in").arg(size)));
    report.add({QStringLiteral("edit.save5000.peak"), QStringLiteral("edit"),
                QStringLiteral("save of 5,000 symbols: peak memory above the RSS before it"), QStringLiteral("MB"),
                peaks, std::nullopt, {}});

    // The app's picture of it: the category board opened on the vocabulary just saved.
    Rig rig(QApplication::applicationDirPath(), store.root());
    // The saved vocabulary is chosen before start(), as in measureVocabularyBoards, so the window
    // opens on it.
    chooseVocabulary(rig.setup, QStringLiteral("english"), name);
    rig.preferences.iconsPerPage = 16;
    rig.start();
    std::vector<double> firstBoard;
    for (int i = 0; i < runs; ++i) {
        // Cleared before the clock is read, so the time holds the decoding of the cards but not
        // the emptying of the cache.
        rig.navigator().pictures().clear();
        const qint64 start = monotonicNs();
        CategorySelection *board = rig.openCategories();
        firstBoard.push_back(msSince(start));
        // Checked after the sample is taken, yet a wrong number throws before any figure is
        // reported.
        if (board->categories().size() != categoryCount)
            throw std::runtime_error("the saved vocabulary does not show its categories");
        rig.close(board);
    }
    report.add(ms(QStringLiteral("edit.firstBoard"), QStringLiteral("edit"),
                  QStringLiteral("show the saved vocabulary's category board, cache empty"), firstBoard, std::nullopt,
                  QStringLiteral("%1 categories, 16 cards a page; read, decoded and first frame").arg(categoryCount)));
}

} // namespace orvanel::bench
