#pragma once

namespace orvanel::bench {

class Report;

// Auditory scanning: the UI thread's CPU for a minute of scanning with cues on and off, on the
// home menu and a 16-card symbol board (manual clock, fake cue voice and speech).
void measureCues(Report &report, int runs);

} // namespace orvanel::bench
