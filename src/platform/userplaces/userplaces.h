#pragma once

#include <QString>

namespace orvanel {

// Where this user's own files for Orvanel live, by the platform's conventions.
namespace userplaces {
// The caregiver's set-up file (INI).
[[nodiscard]] QString setupFile();
} // namespace userplaces

} // namespace orvanel
