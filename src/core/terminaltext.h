#pragma once

#include <QString>
#include <QStringView>

namespace orvanel {

// Text from a file or a person, made safe to print to a terminal: control characters (ESC,
// carriage return, backspace, DEL, the C1 set) and the bidirectional overrides that reorder what
// is shown become visible as \uXXXX, so that a label or a path can neither drive the terminal nor
// pass for other text. Line breaks are kept only where the text is several lines of our own.
enum class LineBreaks { Shown, Kept };
[[nodiscard]] QString terminalText(QStringView text, LineBreaks lineBreaks = LineBreaks::Shown);

} // namespace orvanel
