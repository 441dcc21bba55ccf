#pragma once

#include <QtGlobal>

#include <cstdio>

namespace orvanel {

// What the speech host process needs of its operating system; one file per platform.

// Ends this process as soon as the process `parentPid` ends, however it ends (also when it is
// killed), even while this process is blocked inside an engine call.
void endWithParent(qint64 parentPid);

// The channel the host answers on: its standard output, moved aside, while standard output
// itself then goes to standard error (or, where there is none, nowhere), so that nothing a
// library prints can get into the answers. Processes the host starts (a speech service) do not
// inherit the channel.
[[nodiscard]] std::FILE *takeStandardOutput();

// A connection that the other side closed is an error for the call that writes to it, never the
// end of this process (a speech service that crashes or restarts drops its clients).
void surviveClosedConnections();

} // namespace orvanel
