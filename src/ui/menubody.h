#pragma once

#include "bodyarea.h"

#include <QColor>
#include <QList>
#include <QStringList>

namespace orvanel {

class PictureCache;
class ScanButton;

// The body of a menu screen: the background picture covering it, and over it a vertically
// centred column of full-width, rounded, raised buttons, one per label, in scan order.
class MenuBody final : public BodyArea
{
    Q_OBJECT
public:
    struct Style
    {
        QColor textColor = Qt::black;
        int spacing = 16;
        int margin = 8; // above and below the column
    };

    // Buttons are named objectPrefix + index, and report a click with their index.
    MenuBody(PictureCache &pictures, const QStringList &labels, const QString &objectPrefix, Style style);

    [[nodiscard]] const QList<ScanButton *> &buttons() const { return _buttons; }

signals:
    void buttonClicked(int index);

private:
    QList<ScanButton *> _buttons;
};

} // namespace orvanel
