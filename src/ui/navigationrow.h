#pragma once

#include <QWidget>

class QLabel;

namespace orvanel {

class ScanButton;

// The row under a board's cards, left to right: back arrow, "Page N", forward arrow, home. The
// three buttons share the row's width; a lit one is red. Sizes follow the window's width.
class NavigationRow final : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationRow(QWidget *parent = nullptr);

    // Icons a hundredth of the width, the label's type a fiftieth.
    void setWindowWidth(int width);
    void setPage(int pageIndex);
    void setLit(bool forward, bool back, bool home);

    [[nodiscard]] ScanButton *forwardArrow() const { return _forward; }
    [[nodiscard]] ScanButton *backArrow() const { return _back; }
    [[nodiscard]] ScanButton *homeButton() const { return _home; }

signals:
    void previousPage();
    void nextPage();
    void home();

private:
    ScanButton *_back;
    QLabel *_label;
    ScanButton *_forward;
    ScanButton *_home;
    int _width = -1;
};

} // namespace orvanel
