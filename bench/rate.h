#pragma once

#include <QStringList>

namespace orvanel::bench {

class Report;

// The communication rate: a simulated ideal switch user says words through the app's real
// screens, in process, on a manual clock, pressing through the real switch input the moment the
// wanted position is lit. Seconds per word for every scan set-up and page size, with and without
// Frequent. The goal figures go into `report`; the whole table, as Markdown lines, into `table`.
void measureRate(Report &report, QStringList &table);

} // namespace orvanel::bench
