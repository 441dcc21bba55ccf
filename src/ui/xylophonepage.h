#pragma once

#include "screen.h"

#include <QColor>
#include <QList>

#include <memory>

namespace orvanel {

class AudioOutput;
class ScanButton;
class XylophonePageState;

// Plays note number `note` (1 to 7): the sound asset "note<N>.wav" on its own player, without
// waiting for it, so quick taps overlap.
void player(AudioOutput &audio, int note);

// Seven note bars and "Back", scanned one after the other; a tap anywhere, title bar included,
// activates the lit bar.
class XylophonePage final : public Screen
{
    Q_OBJECT
public:
    static constexpr int BarCount = 8;
    static constexpr int BackIndex = 7;

    XylophonePage(const AppContext &app, Navigator &navigator);
    ~XylophonePage() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override { return highlightedIndex(); }

    [[nodiscard]] int highlightedIndex() const;
    [[nodiscard]] const QList<QColor> &buttonColors() const;

private:
    friend class XylophonePageState;
    void _handleButtonClick(int index);
    void _startHighlighting();
    void _redraw();

    std::unique_ptr<XylophonePageState> _state;
    QList<ScanButton *> _buttons;
};

} // namespace orvanel
