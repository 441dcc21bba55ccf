#pragma once

#include "urlopener.h"

#include <QStandardPaths>
#include <QString>

#include <memory>

namespace orvanel {

// The user's standard directories (documents, data, cache...).
class DesktopDirectories
{
public:
    [[nodiscard]] QString location(QStandardPaths::StandardLocation which) const;
};

// Opens web addresses in the system browser. Only http and https addresses are handed on.
class DesktopUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QString &url) override;
};

// The desktop services set up before the user interface starts. A service whose registration
// failed stays empty; urlOpener() then answers with an opener that does nothing.
class DesktopServices
{
public:
    DesktopServices();
    ~DesktopServices();
    void registerDirectories();
    void registerUrlOpener();

    [[nodiscard]] const DesktopDirectories *directories() const { return _directories.get(); }
    [[nodiscard]] UrlOpener &urlOpener();

private:
    std::unique_ptr<DesktopDirectories> _directories;
    std::unique_ptr<UrlOpener> _urlOpener;
    std::unique_ptr<UrlOpener> _fallback;
};

} // namespace orvanel
