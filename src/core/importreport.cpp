/*
 * Turns an import's tallies into plain text and bounds the notes kept with them. Reasons are QMap
 * keys, so they come out sorted by wording, not by count.
 */
#include "importreport.h"

namespace orvanel {

namespace {
QString byReason(const QMap<QString, int> &counts)
{
    QStringList parts;
    // The count goes in first, so a "%1" or "%2" inside a reason is not taken for a marker.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    return parts.join(QStringLiteral(", "));
}

int total(const QMap<QString, int> &counts)
{
    int n = 0;
    for (const int c : counts)
        n += c;
    return n;
}
} // namespace

void ImportReport::note(const QString &line)
{
    // With 35 notes, 30 are kept and the last line says 5 more.
    if (notes.size() < maxNotes)
        notes.append(line);
    else
        ++_notesLeftOut;
}

QString ImportReport::toText() const
{
    QStringList lines;
    lines.append(QStringLiteral("Boards read: %1").arg(boardsRead));
    lines.append(QStringLiteral("Categories: %1").arg(categories));
    lines.append(QStringLiteral("Symbols: %1").arg(symbols));
    lines.append(QStringLiteral("Pictures found: %1").arg(picturesFound));
    // Placeholders have a counter apart from their reasons, so both must be raised together; the
    // skipped total is summed from its map.
    lines.append(QStringLiteral("Placeholders: %1").arg(placeholders) +
                 (placeholderWhy.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(byReason(placeholderWhy))));
    lines.append(QStringLiteral("Buttons skipped: %1").arg(total(skipped)) +
                 (skipped.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(byReason(skipped))));
    for (const QString &n : notes)
        lines.append(QStringLiteral("  ") + n);
    if (_notesLeftOut > 0)
        lines.append(QStringLiteral("  ... and %1 more lines like these").arg(_notesLeftOut));
    return lines.join(u'\n');
}

} // namespace orvanel
