#pragma once

#include <QColor>
#include <QWidget>

namespace orvanel {

class PictureCache;

// A screen's body: draws the background (a picture scaled to cover it, or a plain colour) and
// reports every press that no button inside it took as a tap anywhere.
class BodyArea : public QWidget
{
    Q_OBJECT
public:
    explicit BodyArea(QWidget *parent = nullptr);

    void setBackgroundPicture(PictureCache *cache, const QString &path);
    void setBackgroundColor(const QColor &color);
    // Off: presses pass on to the parent untouched.
    void setTapEnabled(bool enabled) { _tapEnabled = enabled; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    PictureCache *_cache = nullptr;
    QString _picturePath;
    QColor _color{Qt::white};
    bool _tapEnabled = true;
};

} // namespace orvanel
