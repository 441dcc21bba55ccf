#pragma once

#include "screen.h"

#include <QColor>
#include <QList>

#include <memory>

namespace orvanel {

class ScanButton;
class SettingsScreenState;

// The settings menu: scan period of the category board, cards per page, and the way to the
// language menu. Seven scanned buttons; red marks the choice made during this visit.
class SettingsScreen final : public Screen
{
    Q_OBJECT
public:
    SettingsScreen(const AppContext &app, Navigator &navigator);
    ~SettingsScreen() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override { return static_cast<int>(highlighted().indexOf(true)); }

    [[nodiscard]] const QList<bool> &highlighted() const;
    [[nodiscard]] const QList<QColor> &buttonColors() const;
    // The period this screen scans at, which never follows the period preference.
    [[nodiscard]] std::chrono::milliseconds scanPeriod() const;

private:
    friend class SettingsScreenState;
    void _handleButtonClick(int index);
    void _setTimerDuration(int seconds);
    void _startHighlighting();
    void _redraw();

    std::unique_ptr<SettingsScreenState> _state;
    QList<ScanButton *> _buttons;
};

} // namespace orvanel
