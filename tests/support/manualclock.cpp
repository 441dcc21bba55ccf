/*
 * Runs timers on a time that moves only in advance(), where their callbacks are called too. The
 * clock's list and the timer handle given to the caller share one Entry: the handle cancels by
 * clearing active, and advance() drops such entries before it picks the next. Destroying the
 * handle also cancels, so the caller must keep it for as long as the timer should run.
 */
#include "manualclock.h"

#include <algorithm>

namespace orvanel::test {

struct ManualClock::Entry
{
    std::chrono::milliseconds interval{0};
    std::chrono::milliseconds due{0};
    bool periodic = false;
    bool active = true;
    std::uint64_t sequence = 0;
    Clock::Callback callback;
};

namespace {

class ManualTimer final : public Timer
{
public:
    explicit ManualTimer(std::shared_ptr<ManualClock::Entry> entry) : _entry(std::move(entry)) {}
    ~ManualTimer() override { cancel(); }
    void cancel() override { _entry->active = false; }
    [[nodiscard]] bool isActive() const override { return _entry->active; }

private:
    std::shared_ptr<ManualClock::Entry> _entry;
};

} // namespace

ManualClock::ManualClock() = default;
ManualClock::~ManualClock() = default;

std::unique_ptr<Timer> ManualClock::startPeriodic(std::chrono::milliseconds period, Callback onTick)
{
    return _add(period, true, std::move(onTick));
}

std::unique_ptr<Timer> ManualClock::startSingleShot(std::chrono::milliseconds delay, Callback onFire)
{
    return _add(delay, false, std::move(onFire));
}

std::unique_ptr<Timer> ManualClock::_add(std::chrono::milliseconds interval, bool periodic, Callback cb)
{
    auto entry = std::make_shared<Entry>();
    // A period of 0 would never move due forward and advance() would not end; a single shot of 0
    // fires even in advance(0).
    entry->interval = std::max(interval, std::chrono::milliseconds(periodic ? 1 : 0));
    entry->due = _now + entry->interval;
    entry->periodic = periodic;
    entry->sequence = _nextSequence++;
    entry->callback = std::move(cb);
    _entries.push_back(entry);
    return std::make_unique<ManualTimer>(entry);
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const auto target = _now + by;
    for (;;) {
        std::erase_if(_entries, [](const auto &e) { return !e->active; });
        auto next = std::min_element(_entries.begin(), _entries.end(), [](const auto &a, const auto &b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == _entries.end() || (*next)->due > target)
            break;
        // Held by a copy, as the callback may start timers and grow the list, which can invalidate
        // the iterator.
        std::shared_ptr<Entry> entry = *next;
        // A timer started in the callback counts from this due time, not from the target: a 100 ms
        // period under advance(250) ticks at 100 and 200, then time ends at 250.
        _now = entry->due;
        if (entry->periodic) {
            entry->due += entry->interval;
        } else {
            entry->active = false;
        }
        auto callback = entry->callback; // the callback may cancel or destroy its own timer
        if (callback)
            callback();
    }
    _now = target;
}

std::optional<std::chrono::milliseconds> ManualClock::nextDue() const
{
    std::optional<std::chrono::milliseconds> next;
    for (const auto &e : _entries) {
        if (e->active && (!next || e->due < *next))
            next = e->due;
    }
    return next;
}

int ManualClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [](const auto &e) { return e->active; }));
}

} // namespace orvanel::test
