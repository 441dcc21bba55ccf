#pragma once

#include "appcontext.h"
#include "fakeassetbundle.h"
#include "fakeaudio.h"
#include "fakespeech.h"
#include "fakeurlopener.h"
#include "manualclock.h"
#include "navigator.h"
#include "preferences.h"
#include "quilletapp.h"
#include "setup.h"
#include "recordingconsole.h"
#include "screen.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>

namespace orvanel::test {

using namespace std::chrono_literals;

// The whole app on fake services and a manual clock: a window of 1280x800 on the offscreen
// platform, started on the home menu.
class Harness
{
public:
    Harness() = default;
    ~Harness() { app.reset(); }

    // Builds the window (call after filling `assets` and `preferences`).
    void start(QSize size = {1280, 800})
    {
        app = std::make_unique<QuilletApp>(context);
        app->resize(size);
        app->show();
        settle();
    }

    // Moves time on and lets queued answers (asset reads, engine answers) run.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    [[nodiscard]] Navigator &navigator() const { return app->navigator(); }
    [[nodiscard]] Screen *top() const { return navigator().top(); }
    template<typename T>
    [[nodiscard]] T *topAs() const
    {
        return qobject_cast<T *>(top());
    }

    // A tap (mouse press and release) at a point of a widget, by default its centre.
    static void tap(QWidget *widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
        settle();
    }

    ManualClock clock;
    RecordingConsole console;
    FakeAssetBundle assets;
    FakeSpeech speech;
    FakeAudio audio;
    FakeUrlOpener urlOpener;
    Preferences preferences;
    Setup setup;
    AppContext context{clock, console, assets, speech, audio, urlOpener, preferences, setup, nullptr};
    std::unique_ptr<QuilletApp> app;
};

} // namespace orvanel::test
