#pragma once

namespace orvanel::bench {

// The real app, started exactly as the executable starts it, in a process of its own. Each mode
// prints "key value" lines on standard output for the bench that started it.

// Prints paint_ns (CLOCK_MONOTONIC when the first frame of the home menu has been painted),
// main_ns and hwm_kb, then exits.
int runStartupChild(int argc, char **argv);

// Scans the home menu ("home") or a 16-card symbol board ("board") with the real clock for
// BENCH_IDLE_SECONDS, in BENCH_IDLE_WINDOWS equal windows: one "window CPU-SECONDS WALL-SECONDS"
// line each, then ticks, paints and the CPU seconds of each thread.
int runIdleChild(int argc, char **argv);

// Leaves the app on the home menu for BENCH_LAUNCH_SECONDS (10) from its start, as a user who has
// chosen nothing yet, then prints the CPU seconds the app (app_cpu) and its speech host (host_cpu)
// used in that time.
int runLaunchChild(int argc, char **argv);

// Visits every screen, then turns pages of a symbol board and speaks one of its symbols; prints
// the PSS at each point, the speech host's beside the app's on the board.
int runMemoryChild(int argc, char **argv);

// Taps a symbol of a board with the real engine warm, BENCH_RUNS times, and prints how long after
// each tap the first audio bytes reach BENCH_SPEECH_AUDIO (the speech service's file sink).
int runSpeechChild(int argc, char **argv);

// The first word after a start, on a speech service started just before the app (BENCH_SPEECH_AUDIO
// its file sink): as a user on their way to a word, the app on the home menu for a second, the
// categories for 1.5 s, then a board, whose first symbol is tapped 1.5 s after its symbols show.
// Prints how long after that tap the first audio bytes came (cold_audio_ms).
int runColdSpeechChild(int argc, char **argv);

} // namespace orvanel::bench
