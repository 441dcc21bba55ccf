#pragma once

#include <QString>

// File-system fixtures that only some platforms can make; one implementation file per platform.
// Each `whyNo…` answers why the fixture cannot be made here (the text a skipped test gives), or an
// empty string when it can.
namespace orvanel::test {

[[nodiscard]] QString whyNoSymbolicLinks();
[[nodiscard]] QString whyNoFifos();
// A FIFO (named pipe) at `path`; false when it could not be made.
[[nodiscard]] bool makeFifo(const QString &path);

} // namespace orvanel::test
