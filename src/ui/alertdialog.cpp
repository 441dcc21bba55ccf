/*
 * Covers the host widget with a dimming overlay and centres a message box on it. The box's button
 * and a press outside the box both end in closeDialog(), which acts once: it cancels the timer if
 * there is one, stops watching the host, emits closed() and leaves the deletion to the event loop.
 * Until then an event filter on the host keeps the overlay as large as the host.
 */
#include "alertdialog.h"

#include "clock.h"
#include "scanbutton.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanel {

AlertDialog::AlertDialog(QWidget *host, const QString &title, const QString &content,
                         const QString &buttonLabel)
    : QWidget(host)
{
    setObjectName(QStringLiteral("alertDialog"));
    setAccessibleName(title);

    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("alertBox"));
    _box->setAttribute(Qt::WA_StyledBackground, true);
    _box->setStyleSheet(QStringLiteral("#alertBox { background: white; border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(_box);
    layout->setContentsMargins(24, 24, 24, 12);
    layout->setSpacing(16);

    _title = new QLabel(title);
    _title->setObjectName(QStringLiteral("alertTitle"));
    QFont tf = _title->font();
    tf.setPointSize(16);
    tf.setBold(true);
    _title->setFont(tf);
    _title->setWordWrap(true);
    layout->addWidget(_title);

    _content = new QLabel(content);
    _content->setObjectName(QStringLiteral("alertContent"));
    QFont cf = _content->font();
    cf.setPointSize(13);
    _content->setFont(cf);
    _content->setWordWrap(true);
    layout->addWidget(_content);

    _button = new ScanButton(buttonLabel);
    _button->setObjectName(QStringLiteral("alertButton"));
    _button->setBackground(Qt::transparent);
    _button->setTextColor(QColor(0xFF2196F3));
    QFont bf = _button->font();
    bf.setPointSize(12);
    bf.setWeight(QFont::Medium);
    _button->setFont(bf);
    _button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(_button, 0, Qt::AlignRight);
    connect(_button, &QAbstractButton::clicked, this, &AlertDialog::closeDialog);

    // The overlay sits in no layout, so it learns of a new host size only through this filter. The
    // first fit has to be made by hand.
    host->installEventFilter(this);
    _fitHost();
    show();
    raise();
}

AlertDialog::~AlertDialog() = default;

void AlertDialog::setAutoCloseTimer(std::unique_ptr<Timer> timer) { _timer = std::move(timer); }

QString AlertDialog::titleText() const { return _title->text(); }

QString AlertDialog::contentText() const { return _content->text(); }

void AlertDialog::closeDialog()
{
    // The flag falls before closed() is emitted, so a slot that calls closeDialog() again returns
    // here and the signal goes out once.
    if (!_open)
        return;
    _open = false;
    if (_timer)
        _timer->cancel();
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
    // The call may come from the button's click or from this widget's own mouse handler, so the
    // object has to outlive the current event.
    deleteLater();
}

void AlertDialog::_fitHost()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // Two thirds of the host's width, held between 280 and 560, then cut to leave 32 free but not
    // below 200. A host 600 wide gives 400; one 300 wide gives 280, cut to 268.
    const int width = qBound(280, parentWidget()->width() * 2 / 3, 560);
    _box->setFixedWidth(qMin(width, qMax(200, parentWidget()->width() - 32)));
    // The width is fixed first because the wrapped texts' height depends on it, and centring needs
    // the final size.
    _box->adjustSize();
    _box->move((this->width() - _box->width()) / 2, (this->height() - _box->height()) / 2);
}

bool AlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _fitHost();
    return QWidget::eventFilter(watched, event);
}

void AlertDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

void AlertDialog::mousePressEvent(QMouseEvent *event)
{
    // A press inside the box but not on its button does nothing; outside it closes the dialog.
    event->accept();
    if (!_box->geometry().contains(event->position().toPoint()))
        closeDialog();
}

} // namespace orvanel
