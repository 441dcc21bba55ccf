#pragma once

#include "screen.h"

#include <QColor>
#include <QList>

#include <memory>

namespace orvanel {

class ScanButton;
class LanguagePageState;

// The language menu: English or Tamil for speech and for the catalogue. Tamil is taken only
// when the speech engine offers "ta-IN". The whole screen, title bar included, is the switch.
class LanguagePage final : public Screen
{
    Q_OBJECT
public:
    LanguagePage(const AppContext &app, Navigator &navigator);
    ~LanguagePage() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override { return highlightedIndex(); }

    [[nodiscard]] int highlightedIndex() const;
    [[nodiscard]] const QList<QColor> &buttonColors() const;
    // Sets one button's background and redraws.
    void updateColor(int index, const QColor &color);

private:
    friend class LanguagePageState;
    void _handleButtonClick(int index);
    void _chooseEnglish();
    void _chooseTamil();
    void _showLanguageNotSupported();
    void _startHighlighting();
    void _redraw();

    std::unique_ptr<LanguagePageState> _state;
    QList<ScanButton *> _buttons;
};

} // namespace orvanel
