#pragma once

#include <QString>

#include <functional>

namespace orvanel {

// How swapFolderIntoPlace goes about it; the standard is the safest the system allows.
struct SwapSteps
{
    // Where the system can exchange two names in one step, do (Linux's renameat2). Off, the swap
    // always takes the two moves of the systems without it, as on Windows.
    bool exchange = true;
    // Called between the two moves, when there are two: where a kill would leave `parked` holding
    // the old folder and `target` nothing.
    std::function<void()> betweenMoves;
};

// Puts the folder `fresh` in the place of `target` as far as the system allows in one step: on
// success `target` holds what `fresh` held, and whatever `target` held before now lies at `fresh`
// (to be removed). On failure both stay as they were, and `error` says why. Where it takes two
// moves, the old folder waits at `parked` in between, so that a process killed there leaves it
// under a name that says whose it is.
[[nodiscard]] bool swapFolderIntoPlace(const QString &fresh, const QString &target, const QString &parked,
                                       QString &error, const SwapSteps &steps = {});

// Writes everything under `folder` (its files, then its folders, `folder` last) through to the
// disk, so that a power cut after a swap finds whole files, not empty ones. False, with `error`,
// when the system reports that it could not.
[[nodiscard]] bool syncFolder(const QString &folder, QString &error);
// Writes the names in `folder`, not what they hold, through to the disk: a rename in it survives a
// power cut once this returns true.
[[nodiscard]] bool syncFolderNames(const QString &folder, QString &error);

// Gives the file `from` a second name `to` in the same file system, sharing what it holds: a
// picture kept by a save costs neither a copy nor a write to the disk. False where the system or
// the file system cannot (then the caller copies).
[[nodiscard]] bool linkFile(const QString &from, const QString &to);

} // namespace orvanel
