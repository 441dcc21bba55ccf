/*
 * Measures how much CPU time the UI thread spends on a simulated minute of scanning, with cues off
 * and then on, first on the home menu and then on the Food board. Each of the four pairings gets a
 * fresh window on fakes, spends one minute unmeasured and is then sampled once per run. The clock
 * is advanced by hand, so a minute of ticks lasts only as long as the work in it. Frames are drawn
 * by hand after each tick, which puts painting inside the measured span.
 */
#include "cues.h"

#include "appcontext.h"
#include "categoryspecific.h"
#include "fakeaudio.h"
#include "fakecuevoice.h"
#include "fakespeech.h"
#include "fakeurlopener.h"
#include "fileassetbundle.h"
#include "manualclock.h"
#include "navigator.h"
#include "preferences.h"
#include "quilletapp.h"
#include "recordingconsole.h"
#include "report.h"
#include "setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace orvanel::bench {

using namespace std::chrono_literals;

namespace {

double threadCpuMs()
{
    timespec now{};
    // This clock counts the calling thread alone, so sleeping and other threads' work stay out. 2
    // s and 500,000,000 ns give 2500 ms.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The app's window on the real bundle, with a cue voice that takes 600 ms per cue.
struct CueRig
{
    explicit CueRig(bool cuesOn) : files(QApplication::applicationDirPath())
    {
        speech.autoAnswer = true;
        // Settings are filled in before the window is built on the context that carries them.
        setup.cues.enabled = cuesOn;
        preferences.iconsPerPage = 16;
        voice.cueLength = 600ms;
        root = std::make_unique<QuilletApp>(context);
        root->resize(1280, 800);
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            throw std::runtime_error("the window was never exposed");
        drawFrame();
    }
    ~CueRig() { root.reset(); }
    void drawFrame() const
    {
        QCoreApplication::sendPostedEvents();
        // Sending the update request directly makes the window paint inside this call instead of
        // at some later turn of the event loop.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(root.get(), &request);
    }
    void openBoard()
    {
        auto *board = new CategorySpecific(context, root->navigator(), QStringLiteral("Food"));
        root->navigator().push(board);
        QElapsedTimer waited;
        waited.start();
        // The list holds only null entries, or nothing at all (0 == 0), until a card is there to
        // scan. The wait ends at the first non-null entry or after 30 s.
        while (board->scanWidgets().count(nullptr) == board->scanWidgets().size() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        drawFrame();
    }
    // One minute of 2 s ticks, each drawn as its frame would be.
    double minuteCpuMs()
    {
        const double before = threadCpuMs();
        // 30 ticks of 2 s make 60 s, so the returned milliseconds are already per minute.
        for (int tick = 0; tick < 30; ++tick) {
            clock.advance(2s);
            drawFrame();
        }
        return threadCpuMs() - before;
    }

    test::ManualClock clock;
    test::RecordingConsole console;
    Preferences preferences;
    Setup setup;
    FileAssetBundle files;
    test::FakeSpeech speech;
    test::FakeAudio audio;
    test::FakeUrlOpener urls;
    test::FakeCueVoice voice{clock};
    // Declared after everything it is built from and before the window, because members are
    // initialised in declaration order.
    const AppContext context{clock, console, files, speech, audio, urls, preferences, setup, nullptr,
                             nullptr,   nullptr, &voice};
    std::unique_ptr<QuilletApp> root;
};

} // namespace

void measureCues(Report &report, int runs)
{
    for (const bool board : {false, true}) {
        std::vector<double> on;
        std::vector<double> off;
        qsizetype said = 0;
        for (const bool cuesOn : {false, true}) {
            CueRig rig(cuesOn);
            if (board)
                rig.openBoard();
            rig.minuteCpuMs(); // warm: pictures drawn once, first cues set up
            for (int i = 0; i < runs; ++i)
                (cuesOn ? on : off).push_back(rig.minuteCpuMs());
            // The list is not cleared in between, so the count in the note takes in the warm
            // minute as well as the timed ones.
            if (cuesOn)
                said = rig.voice.said.size();
        }
        const QString where = board ? QStringLiteral("board") : QStringLiteral("home");
        const QString what = board ? QStringLiteral("16-card symbol board") : QStringLiteral("home menu");
        report.add({QStringLiteral("cues.") + where + QStringLiteral("Off"), QStringLiteral("cues"),
                    QStringLiteral("UI CPU per minute scanning the ") + what + QStringLiteral(", cues off"),
                    QStringLiteral("ms/min"), off, std::nullopt,
                    QStringLiteral("30 ticks of 2 s on a manual clock, each frame drawn")});
        report.add({QStringLiteral("cues.") + where + QStringLiteral("On"), QStringLiteral("cues"),
                    QStringLiteral("UI CPU per minute scanning the ") + what + QStringLiteral(", cues on"),
                    QStringLiteral("ms/min"), on, std::nullopt,
                    QStringLiteral("the same with a fake cue voice (600 ms per cue, no audio): the app's own cost "
                                   "of naming each position; %1 cues said")
                        .arg(said)});
    }
}

} // namespace orvanel::bench
