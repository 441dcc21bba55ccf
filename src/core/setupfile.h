#pragma once

#include "setup.h"

#include <QString>

namespace orvanel {

class Console;

// The caregiver's set-up kept in an INI file. Reading never fails: whatever is wrong with the
// file or one of its keys is one console line, and what could not be read takes its default.
// Saving writes a whole new file in place of the old one, or nothing at all.
class SetupFile
{
public:
    SetupFile(QString path, Console &console);

    [[nodiscard]] const QString &path() const { return _path; }
    [[nodiscard]] Setup load() const;
    // Empty on success, else a sentence saying why nothing was saved.
    [[nodiscard]] QString save(const Setup &setup) const;

    // Larger files are not a set-up someone wrote.
    static constexpr qint64 maxSize = 64 * 1024;

private:
    QString _path;
    Console &_console;
};

} // namespace orvanel
