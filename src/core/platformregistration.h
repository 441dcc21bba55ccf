#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace orvanel {

class Console;

// One desktop service that is set up before the user interface starts.
struct PlatformRegistration
{
    QString serviceName;
    std::function<void()> registerService; // may throw
};

// Runs each registration in order, each under its own guard: a failure writes one console line
// and start-up goes on with the next one.
void runPlatformRegistrations(Console &console, const std::vector<PlatformRegistration> &registrations);

} // namespace orvanel
