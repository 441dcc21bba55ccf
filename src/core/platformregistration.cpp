/*
 * Runs start-up registrations in turn, making whatever one throws into a console line so the next
 * still runs.
 */
#include "platformregistration.h"

#include "console.h"

#include <exception>

namespace orvanel {

void runPlatformRegistrations(Console &console, const std::vector<PlatformRegistration> &registrations)
{
    for (const PlatformRegistration &r : registrations) {
        QString error;
        try {
            // Calling an empty function would throw and be reported as a failure.
            if (r.registerService)
                r.registerService();
            continue;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        // One call fills both markers, so a "%2" in the name stays as text.
        console.writeLine(QStringLiteral("Failed to register %1: \"%2\". The app may not work as "
                                         "expected until %1 is removed from the build's list of "
                                         "dependencies.")
                              .arg(r.serviceName, error));
    }
}

} // namespace orvanel
