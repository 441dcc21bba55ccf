/*
 * Wraps a QTimer in a handle that starts it at once and stops it when destroyed. A callback may
 * destroy its own handle, so the callback and the firing flag live in a state shared by the handle
 * and the timer's connection.
 */
#include "qtclock.h"

#include <QTimer>

namespace orvanel {

namespace {

class QtTimer final : public Timer
{
public:
    QtTimer(std::chrono::milliseconds interval, bool singleShot, Clock::Callback callback)
        : _timer(new QTimer), _state(std::make_shared<State>())
    {
        _state->callback = std::move(callback);
        _timer->setTimerType(Qt::PreciseTimer);
        _timer->setSingleShot(singleShot);
        _timer->setInterval(interval);
        QObject::connect(_timer, &QTimer::timeout, [state = _state] {
            // The callback may destroy this handle; the shared state outlives that.
            auto keep = state;
            keep->firing = true;
            if (keep->callback)
                keep->callback();
            keep->firing = false;
        });
        _timer->start();
    }
    ~QtTimer() override
    {
        _timer->stop();
        // A QTimer must not be deleted inside its own timeout signal.
        if (_state->firing)
            _timer->deleteLater();
        else
            delete _timer;
    }
    QtTimer(const QtTimer &) = delete;
    QtTimer &operator=(const QtTimer &) = delete;

    void cancel() override { _timer->stop(); }
    // Already false inside a single shot's own callback, as QTimer stops before it emits timeout.
    [[nodiscard]] bool isActive() const override { return _timer->isActive(); }

private:
    struct State
    {
        Clock::Callback callback;
        bool firing = false;
    };
    // A plain pointer, because the destructor chooses between deleting at once and leaving it to
    // the event loop.
    QTimer *_timer;
    std::shared_ptr<State> _state;
};

} // namespace

std::unique_ptr<Timer> QtClock::startPeriodic(std::chrono::milliseconds period, Callback onTick)
{
    return std::make_unique<QtTimer>(period, false, std::move(onTick));
}

// The caller must keep the handle: dropping it before the delay is over cancels the call.
std::unique_ptr<Timer> QtClock::startSingleShot(std::chrono::milliseconds delay, Callback onFire)
{
    return std::make_unique<QtTimer>(delay, true, std::move(onFire));
}

} // namespace orvanel
