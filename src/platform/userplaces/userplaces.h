#pragma once

#include <QString>

namespace orvanel {

// Where this user's own files for Orvanel live, by the platform's conventions.
namespace userplaces {
// The caregiver's set-up file (INI).
[[nodiscard]] QString setupFile();
// The folder that holds the imported vocabularies, one folder each.
[[nodiscard]] QString vocabularies();
// The folder, beside the vocabularies, that holds how often the person chose each symbol.
[[nodiscard]] QString frequentWords();
// Where the running Orvanel listens for later starts of this user's session (a local socket name),
// and the lock file that keeps two starts at the same moment apart.
[[nodiscard]] QString instanceServerName();
[[nodiscard]] QString instanceLockFile();
} // namespace userplaces

} // namespace orvanel
