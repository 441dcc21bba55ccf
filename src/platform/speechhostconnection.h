#pragma once

#include <QByteArray>

namespace orvanel {

// One running speech host, as the app sees it. Destroying it ends the host if it still runs.
class SpeechHostConnection
{
public:
    virtual ~SpeechHostConnection() = default;
    // One request line, newline included.
    virtual void send(const QByteArray &line) = 0;
    // Ends the host at once; its end is reported as for any other end.
    virtual void kill() = 0;
};

} // namespace orvanel
