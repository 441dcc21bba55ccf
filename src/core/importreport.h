#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace orvanel {

// What an import made of a board set, for the person who ran it.
struct ImportReport
{
    int boardsRead = 0;
    int categories = 0;
    int symbols = 0;
    int picturesFound = 0;
    int placeholders = 0;
    QMap<QString, int> skipped;          // why -> buttons not taken
    QMap<QString, int> placeholderWhy;   // why -> placeholder cards made
    QStringList notes;                   // one line each; the first few of each kind

    void note(const QString &line);
    void skip(const QString &why) { ++skipped[why]; }
    // A few lines: the counts, the skipped buttons and placeholders by reason, then the notes.
    [[nodiscard]] QString toText() const;

    static constexpr int maxNotes = 30;

private:
    int _notesLeftOut = 0;
};

} // namespace orvanel
