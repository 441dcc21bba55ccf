#pragma once

#include <QString>

namespace orvanel {

// Puts the folder `fresh` in the place of `target` in one step as far as the system allows: on
// success `target` holds what `fresh` held, and whatever `target` held before now lies at `fresh`
// (to be removed). On failure both stay as they were, and `error` says why.
[[nodiscard]] bool swapFolderIntoPlace(const QString &fresh, const QString &target, QString &error);

} // namespace orvanel
