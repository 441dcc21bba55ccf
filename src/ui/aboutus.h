#pragma once

#include "screen.h"

#include <QList>

class QAbstractButton;
class QStackedWidget;

namespace orvanel {

class CreditsTab;
class LicenseTab;

// The about page: licence and credits on two tabs. It is not scanned: no timer, no tap anywhere;
// tabs switch by clicking them or by dragging the page sideways.
class AboutUs final : public Screen
{
    Q_OBJECT
public:
    enum Tab { License = 0, Credits = 1 };

    AboutUs(const AppContext &app, Navigator &navigator);

    [[nodiscard]] int currentTab() const;
    void setCurrentTab(int index);
    [[nodiscard]] LicenseTab *licenseTab() const { return _license; }
    [[nodiscard]] CreditsTab *creditsTab() const { return _credits; }

private:
    QList<QAbstractButton *> _tabs;
    QStackedWidget *_pages = nullptr;
    LicenseTab *_license = nullptr;
    CreditsTab *_credits = nullptr;
};

} // namespace orvanel
