#pragma once

#include <QString>

namespace orvanel {

// The debug console: one diagnostic line per call.
class Console
{
public:
    virtual ~Console() = default;
    virtual void writeLine(const QString &line) = 0;
};

} // namespace orvanel
