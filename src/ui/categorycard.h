#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QStringList>

namespace orvanel {

// One card of the category board: a square picture with the category's name under it, both
// centred, on a square-cornered card whose border and background carry the scan highlight.
// The name's lines are laid out when the text or the width changes, so a scan tick that only
// restyles the card just repaints it.
class CategoryCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CategoryCard(QWidget *parent = nullptr);

    void setName(const QString &name);
    [[nodiscard]] QString name() const { return text(); }
    // `picture` is drawn centred in a square of `side`; a null picture leaves the square empty.
    void setPicture(const QPixmap &picture, int side);
    [[nodiscard]] const QPixmap &picture() const { return _picture; }
    [[nodiscard]] int pictureSide() const { return _pictureSide; }

    void setBackground(const QColor &color);
    [[nodiscard]] QColor background() const { return _background; }
    void setBorder(const QColor &color, int width);
    [[nodiscard]] QColor borderColor() const { return _borderColor; }
    [[nodiscard]] int borderWidth() const { return _borderWidth; }

    // A card that could not be drawn is an empty grey cell: it shows nothing and takes no
    // presses, so a press on it counts as a tap on the board around it.
    void setFailed(bool failed);
    [[nodiscard]] bool isFailed() const { return _failed; }

    // The name as drawn: at most two lines, the second cut off with an ellipsis if needed.
    [[nodiscard]] const QStringList &nameLines() const { return _lines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _layOutName();
    [[nodiscard]] int _textWidth() const;

    QPixmap _picture;
    int _pictureSide = 0;
    QColor _background{Qt::white};
    QColor _borderColor{Qt::transparent};
    int _borderWidth = 0;
    bool _failed = false;
    QStringList _lines;
};

} // namespace orvanel
