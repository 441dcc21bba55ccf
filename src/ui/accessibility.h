#pragma once

#include <QString>

class QWidget;

namespace orvanel {

class Screen;

namespace accessibility {

// Lets assistive technology (screen readers, the system's switch access) see every scanned
// control as a pressable button with its name, and the lit one as selected and focused.
void install();

// Marks a widget as a scanned control, with its accessible name.
void markScanItem(QWidget *widget, const QString &name);

// After a scan tick: moves the lit state to the screen's lit control and tells assistive
// technology, so that a screen reader speaks each control as the highlight reaches it.
void announceLit(Screen &screen);

// Whether assistive technology is told that `widget` is the lit control.
[[nodiscard]] bool isLit(const QWidget *widget);

} // namespace accessibility
} // namespace orvanel
