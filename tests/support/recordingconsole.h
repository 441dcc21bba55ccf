/*
 * Collects written lines in order instead of printing them, so a test can compare the whole list
 * or just the lines with a given prefix.
 */
#pragma once

#include "console.h"

#include <QStringList>

namespace orvanel::test {

class RecordingConsole final : public Console
{
public:
    void writeLine(const QString &line) override { lines.append(line); }
    [[nodiscard]] QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out.append(l);
        return out;
    }
    QStringList lines;
};

} // namespace orvanel::test
