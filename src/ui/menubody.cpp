/*
 * Builds the whole button column once, in the constructor, and afterwards only passes clicks on. A
 * click on a button leaves as buttonClicked() with that button's index, which is also its place in
 * the labels and in _buttons.
 */
#include "menubody.h"

#include "scanbutton.h"

#include <QVBoxLayout>

namespace orvanel {

namespace {
const QString backgroundPicture = QStringLiteral("./lib/assets/test.jpg");
constexpr int labelPixelSize = 18; // logical pixels, like the radius and padding
constexpr int radius = 30;
constexpr int elevation = 5;
constexpr int padding = 15; // above and below the label
} // namespace

MenuBody::MenuBody(PictureCache &pictures, const QStringList &labels, const QString &objectPrefix, Style style)
{
    setBackgroundPicture(&pictures, backgroundPicture);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, style.margin, 0, style.margin);
    column->setSpacing(style.spacing);
    // This stretch and the one after the loop take equal shares of the spare height, which centres
    // the column.
    column->addStretch(1);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new ScanButton(labels[i]);
        button->setObjectName(objectPrefix + QString::number(i));
        button->setRadius(radius);
        button->setElevation(elevation);
        button->setVerticalPadding(padding);
        button->setTextColor(style.textColor);
        QFont f = button->font();
        f.setPixelSize(labelPixelSize);
        button->setFont(f);
        // The index is captured by value, because i is gone by the time a click arrives.
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit buttonClicked(i); });
        column->addWidget(button);
        _buttons.append(button);
    }
    column->addStretch(1);
}

} // namespace orvanel
