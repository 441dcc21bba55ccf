#pragma once

#include <QString>

namespace orvanel {

// Where this user's own files for Orvanel live, by the platform's conventions.
namespace userplaces {
// The caregiver's set-up file (INI).
[[nodiscard]] QString setupFile();
// The folder that holds the imported vocabularies, one folder each.
[[nodiscard]] QString vocabularies();
} // namespace userplaces

} // namespace orvanel
