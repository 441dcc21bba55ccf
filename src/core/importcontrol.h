#pragma once

#include <atomic>
#include <functional>

namespace orvanel {

// How the one who started an import follows it and stops it.
struct ImportControl
{
    // Called from the importing thread as boards and pictures are done; may be empty. `total` is 0
    // while the boards are being read (how many pictures follow is not known yet), then the number
    // of symbols whose pictures are made, `done` counting them.
    std::function<void(int done, int total)> progress;
    // Set from any thread: the import stops at its next step and changes nothing.
    const std::atomic<bool> *cancelled = nullptr;

    [[nodiscard]] bool stopped() const { return cancelled && cancelled->load(std::memory_order_relaxed); }
    void report(int done, int total) const
    {
        if (progress)
            progress(done, total);
    }
};

} // namespace orvanel
