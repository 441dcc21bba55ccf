#pragma once

#include <QString>

namespace orvanel {

// Opens a web address in the system browser. Fire and forget: the caller never learns the outcome.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QString &url) = 0;
};

} // namespace orvanel
