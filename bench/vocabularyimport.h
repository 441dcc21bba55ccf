#pragma once

namespace orvanel::bench {

class Report;

// The largest sample board set imported by orvanel-vocabulary, run whole in a process of its own
// with a temporary data folder: the time from its start to its end, and its peak RSS, which is
// the import's since the tool does nothing else.
void measureImport(Report &report, int runs);

} // namespace orvanel::bench
