/*
 * Builds the groups in which a board is scanned, card rows first and page controls last, and draws
 * the frame around the group that is lit. Both functions rely on the same position numbers: cards
 * from 0, page controls from `perPage`.
 */
#include "boardscan.h"

#include "argb.h"
#include "colors.h"
#include "groupframe.h"

#include <QStringList>
#include <QWidget>

namespace orvanel::boardscan {

QList<ScanGroup> layout(int columns, int cards, int perPage)
{
    QList<ScanGroup> groups;
    // With zero columns the loop below would never advance.
    columns = qMax(1, columns);
    for (int first = 0; first < cards; first += columns) {
        ScanGroup row;
        row.gridRow = true;
        // The last row may be short: 8 cards in 3 columns give 0-2, 3-5 and 6-7.
        for (int p = first; p < qMin(cards, first + columns); ++p)
            row.positions.append(p);
        groups.append(row);
    }
    // Forward before back, as the single positions are scanned.
    groups.append({{perPage, perPage + 1, perPage + 2}, QStringLiteral("Page controls"), false, false});
    return groups;
}

void showLitGroup(const ScanCycle &scan, GroupFrame &frame, const QList<QWidget *> &widgets, int width)
{
    const ScanStep *group = scan.litGroup();
    if (!group) {
        frame.clear();
        return;
    }
    QList<QWidget *> members;
    QStringList names;
    for (int position : group->positions) {
        // value() yields null for a position past the end of the list, and such a position is left
        // out.
        QWidget *w = widgets.value(position);
        if (!w)
            continue;
        members.append(w);
        if (!w->accessibleName().isEmpty())
            names.append(w->accessibleName());
    }
    frame.frame(members, group->name + QStringLiteral(": ") + names.join(QStringLiteral(", ")),
                argb(colors::red), width);
}

} // namespace orvanel::boardscan
