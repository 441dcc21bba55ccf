#pragma once

#include <QAbstractButton>
#include <QColor>

namespace orvanel {

// A flat, rounded, optionally raised button whose look is set by its screen: background, border
// (the scan highlight), label colour and size. It never takes keyboard focus, so a switch key
// can only ever act on the scanned position.
class ScanButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ScanButton(const QString &text = {}, QWidget *parent = nullptr);

    void setBackground(const QColor &color);
    [[nodiscard]] QColor background() const { return _background; }
    void setBorder(const QColor &color, int width);
    [[nodiscard]] QColor borderColor() const { return _borderColor; }
    [[nodiscard]] int borderWidth() const { return _borderWidth; }
    void setRadius(int radius);
    void setElevation(int elevation);
    void setTextColor(const QColor &color);
    [[nodiscard]] QColor textColor() const { return _textColor; }
    void setVerticalPadding(int padding);
    void setIconPixelSize(int size);
    [[nodiscard]] int iconPixelSize() const { return _iconPixelSize; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _background{0xE0, 0xE0, 0xE0};
    QColor _borderColor{Qt::transparent};
    int _borderWidth = 0;
    int _radius = 4;
    int _elevation = 0;
    QColor _textColor{Qt::black};
    int _verticalPadding = 8;
    int _iconPixelSize = 24;
};

} // namespace orvanel
