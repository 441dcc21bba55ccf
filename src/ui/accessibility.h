#pragma once

#include <QString>

class QWidget;

namespace orvanel {

class Screen;

namespace accessibility {

// Lets assistive technology (screen readers, the system's switch access) see the window as a
// named frame, every screen as a panel named by its title, every scanned control as a pressable
// button with its name, and the lit one as selected.
void install();

// Names the app's top-level window for assistive technology (its title bar text is left as is).
void markAppWindow(QWidget *window, const QString &name);

// Marks a widget as a scanned control, with its accessible name.
void markScanItem(QWidget *widget, const QString &name);

// Marks a widget as the highlight of a group of scanned controls lit as a whole: a group, named
// by its accessible name, that is selected while lit.
void markScanGroup(QWidget *widget);

// After `top` has become the top screen (pushed, or uncovered by a pop of `left`): the controls
// of `left` are no longer lit or focused, and `top` takes the accessibility focus, so that a
// screen reader says at once which screen the user is on.
void announceTop(Screen *left, Screen &top);

// After a scan tick: moves the lit state to the screen's lit control and, on the shown screen,
// the accessibility focus with it, so that a screen reader speaks each control as the highlight
// reaches it.
void announceLit(Screen &screen);

// The lit control or group, when it can be seen; else none.
[[nodiscard]] QWidget *litControl(Screen &screen);
// A lit control's name, or a lit group's, as a screen reader is given it; empty for none.
[[nodiscard]] QString litName(const QWidget *lit);

// Whether assistive technology is told that `widget` is the lit control.
[[nodiscard]] bool isLit(const QWidget *widget);

// Whether assistive technology is told that `widget` has the focus (it never holds the keyboard
// focus: switch keys always act on the lit position).
[[nodiscard]] bool hasFocus(const QWidget *widget);

} // namespace accessibility
} // namespace orvanel
