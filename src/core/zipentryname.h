#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvanel::zipentry {

// The name of a zip entry as a plain relative path, or nothing when it could name anything outside
// the archive or be read differently by another system: absolute names, "..", backslashes, drive
// letters and other colons, control characters (NUL among them), and names that are not UTF-8.
// Folder entries ("name/") give nothing either: only files are read.
[[nodiscard]] std::optional<QString> safeName(QByteArrayView raw);

// A path written inside a board file (a board or picture named relative to the set), checked by the
// same rules; "./" segments dropped.
[[nodiscard]] std::optional<QString> safePath(const QString &path);

// What other systems leave in an archive that is not part of the board set ("__MACOSX/",
// "._name", ".DS_Store", "Thumbs.db").
[[nodiscard]] bool isJunk(const QString &name);

} // namespace orvanel::zipentry
