#pragma once

#include "console.h"

namespace orvanel {

// Writes each console line to standard error, flushed at once.
class StderrConsole final : public Console
{
public:
    void writeLine(const QString &line) override;
};

} // namespace orvanel
