#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orvanel::bench {

// CLOCK_MONOTONIC in nanoseconds: one time line for the bench and the processes it starts.
[[nodiscard]] qint64 monotonicNs();

// Milliseconds since `startNs`.
[[nodiscard]] double msSince(qint64 startNs);

// CPU time (user + system) of this process, all threads, in seconds.
[[nodiscard]] double processCpuSeconds();

// CPU time of each thread of this process by thread name, in seconds.
[[nodiscard]] QHash<QString, double> threadCpuSeconds();

// A "Name:   123 kB" field of /proc/<pid>/smaps_rollup (Pss, Rss) or /proc/<pid>/status
// (VmHWM, VmRSS); pid 0 is this process.
[[nodiscard]] std::optional<qint64> smapsRollupKb(qint64 pid, const char *field);
[[nodiscard]] std::optional<qint64> statusKb(qint64 pid, const char *field);

// This process's PSS as if no other process mapped Qt's libraries and plugins (on a desktop that
// runs no other Qt 6 program), in kB: their resident pages count whole.
[[nodiscard]] std::optional<qint64> pssWithQtUnsharedKb();

// The PSS of a process and every process below it (speech-dispatcher runs its voices as child
// processes), in kB.
[[nodiscard]] std::optional<qint64> familyPssKb(qint64 pid);

// Runs the event loop for `ms` milliseconds.
void runFor(int ms);
// Runs the event loop until `done` holds or `timeoutMs` passed; true if it held.
bool runUntil(const std::function<bool()> &done, int timeoutMs);

// An environment variable as a number, or the fallback.
[[nodiscard]] double envNumber(const char *name, double fallback);

} // namespace orvanel::bench
