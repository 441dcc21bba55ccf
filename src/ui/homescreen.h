/*
 * Declares the main menu screen, which keeps its scan cycle and colours in a separate state object
 * so that users of this header need not know the scanning types.
 */
#pragma once

#include "screen.h"

#include <QColor>
#include <QList>

#include <memory>

namespace orvanel {

class ScanButton;
class HomeScreenState;

// The main menu at the bottom of the stack: three scanned buttons and "About Us".
class HomeScreen final : public Screen
{
    Q_OBJECT
public:
    HomeScreen(const AppContext &app, Navigator &navigator);
    ~HomeScreen() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override;

    [[nodiscard]] const QList<bool> &highlighted() const;
    [[nodiscard]] const QList<QColor> &buttonColors() const;

private:
    // The state object's scan callback calls the private redraw.
    friend class HomeScreenState;
    void _handleButtonClick(int index);
    void _startHighlighting();
    void _redraw();

    // Owned here; the class is incomplete in this header, so the destructor is defined in the
    // source file.
    std::unique_ptr<HomeScreenState> _state;
    QList<ScanButton *> _buttons;
    ScanButton *_aboutButton = nullptr;
};

} // namespace orvanel
