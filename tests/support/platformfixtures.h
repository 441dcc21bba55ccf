#pragma once

#include <QString>
#include <QtGlobal>

// File-system fixtures that only some platforms can make; one implementation file per platform.
// Each `whyNo…` answers why the fixture cannot be made here (the text a skipped test gives), or an
// empty string when it can.
namespace orvanel::test {

[[nodiscard]] QString whyNoSymbolicLinks();
[[nodiscard]] QString whyNoFifos();
// A FIFO (named pipe) at `path`; false when it could not be made.
[[nodiscard]] bool makeFifo(const QString &path);
// Opens the FIFO at `path` for writing and closes it again, so that a reader waiting in its open()
// goes on (and reads nothing); false when no reader was waiting.
bool releaseFifoReaders(const QString &path);
// Asks the process `pid` to end (a helper daemon a test started).
void stopProcess(qint64 pid);

} // namespace orvanel::test
