#pragma once

#include "speechhostconnection.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvanel {

// Starts speech host processes.
class SpeechHostLauncher
{
public:
    using Line = std::function<void(const QByteArray &line)>;
    using Ended = std::function<void(const QString &why)>;

    virtual ~SpeechHostLauncher() = default;
    // Starts one host. Every line it writes, then its end (once, also when it could not start),
    // are reported later on the UI thread: never inside start() or send(), and never once the
    // connection is destroyed. A callback may destroy the connection.
    [[nodiscard]] virtual std::unique_ptr<SpeechHostConnection> start(Line line, Ended ended) = 0;
};

} // namespace orvanel
