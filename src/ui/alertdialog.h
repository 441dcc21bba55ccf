#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace orvanel {

class ScanButton;
class Timer;

// A modal message over the whole window: the window is dimmed, taps on the dimmed area close it,
// and so does its one button. It may carry a timer that closes it (and only it) if still open.
class AlertDialog : public QWidget
{
    Q_OBJECT
public:
    AlertDialog(QWidget *host, const QString &title, const QString &content, const QString &buttonLabel);
    ~AlertDialog() override;

    void setAutoCloseTimer(std::unique_ptr<Timer> timer);
    [[nodiscard]] bool isOpen() const { return _open; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString contentText() const;
    [[nodiscard]] ScanButton *button() const { return _button; }
    [[nodiscard]] QWidget *box() const { return _box; }

public slots:
    // Closes the dialog if it is open; later calls do nothing.
    void closeDialog();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _fitHost();

    QWidget *_box = nullptr;
    QLabel *_title = nullptr;
    QLabel *_content = nullptr;
    ScanButton *_button = nullptr;
    std::unique_ptr<Timer> _timer;
    bool _open = true;
};

} // namespace orvanel
