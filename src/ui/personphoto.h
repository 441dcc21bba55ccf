#pragma once

#include <QPixmap>
#include <QWidget>

namespace orvanel {

// A square picture clipped to a circle; a neutral grey circle stands in for a missing picture.
class PersonPhoto : public QWidget
{
    Q_OBJECT
public:
    PersonPhoto(const QPixmap &picture, int side, QWidget *parent = nullptr);

    [[nodiscard]] bool hasPicture() const { return !_picture.isNull(); }
    [[nodiscard]] QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _picture;
    int _side;
};

} // namespace orvanel
