#pragma once

#include "scancycle.h"

#include <QList>

class QWidget;

namespace orvanel {

class GroupFrame;

namespace boardscan {

// A board's scan layout (see ScanGroup): one grid row per row of the `cards` on the page, laid
// out `columns` wide from position 0, then the navigation row at positions `perPage` to
// `perPage` + 2.
[[nodiscard]] QList<ScanGroup> layout(int columns, int cards, int perPage);

// Frames the group the scan lights as a whole, named by its name and its members' names
// ("Row 2: cat, dog, fish"), or hides the frame when no group is lit. `widgets` are the board's
// scanned widgets by position.
void showLitGroup(const ScanCycle &scan, GroupFrame &frame, const QList<QWidget *> &widgets, int width);

} // namespace boardscan
} // namespace orvanel
