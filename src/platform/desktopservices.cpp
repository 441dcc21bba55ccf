/*
 * Holds the desktop services, each empty until its register call succeeds, with urlOpener()
 * answering from a do-nothing opener until registerUrlOpener() has put in the one that hands web
 * addresses to the system.
 */
#include "desktopservices.h"

#include <QDesktopServices>
#include <QUrl>

#include <stdexcept>

namespace orvanel {

namespace {
class NoUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QString &) override {}
};
} // namespace

QString DesktopDirectories::location(QStandardPaths::StandardLocation which) const
{
    return QStandardPaths::writableLocation(which);
}

void DesktopUrlOpener::openUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
        return;
    QDesktopServices::openUrl(parsed);
}

DesktopServices::DesktopServices() : _fallback(std::make_unique<NoUrlOpener>()) {}

DesktopServices::~DesktopServices() = default;

void DesktopServices::registerDirectories()
{
    // Kept local until the check passes, so a throw leaves _directories as it was.
    auto directories = std::make_unique<DesktopDirectories>();
    if (directories->location(QStandardPaths::HomeLocation).isEmpty())
        throw std::runtime_error("no home directory");
    _directories = std::move(directories);
}

void DesktopServices::registerUrlOpener() { _urlOpener = std::make_unique<DesktopUrlOpener>(); }

UrlOpener &DesktopServices::urlOpener() { return _urlOpener ? *_urlOpener : *_fallback; }

} // namespace orvanel
