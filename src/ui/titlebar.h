#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace orvanel {

class ScanButton;

// The bar across the top of a screen: the standard back control (on pushed screens), the title,
// and room for a screen's own widgets (the about page's tabs) underneath.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb DefaultColor = 0xFF2196F3;

    TitleBar(const QString &title, bool showBack, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    [[nodiscard]] ScanButton *backButton() const { return _back; }
    void setBackgroundColor(const QColor &color);
    // Puts a widget under the title row (e.g. a tab bar).
    void setBottomWidget(QWidget *widget);

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScanButton *_back = nullptr;
    QLabel *_title = nullptr;
    QColor _color{DefaultColor};
};

} // namespace orvanel
