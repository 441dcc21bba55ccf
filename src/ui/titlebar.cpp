/*
 * Lays out and paints a coloured bar: one row with an optional back button and a title, and below
 * it whatever a screen adds. The constructor builds a vertical layout that setBottomWidget() later
 * extends, and a click on the button leaves the bar as backRequested().
 */
#include "titlebar.h"

#include "scanbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanel {

TitleBar::TitleBar(const QString &title, bool showBack, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 16, 4);
    row->setSpacing(12);
    column->addLayout(row);

    // Without a back control _back stays null, so callers of backButton() must check it.
    if (showBack) {
        _back = new ScanButton;
        _back->setObjectName(QStringLiteral("backButton"));
        _back->setText(QString(QChar(0x2190))); // leftwards arrow
        _back->setAccessibleName(tr("Back"));
        _back->setToolTip(tr("Back"));
        _back->setBackground(Qt::transparent);
        _back->setTextColor(Qt::white);
        _back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont f = _back->font();
        f.setPointSize(20);
        f.setBold(true);
        _back->setFont(f);
        _back->setFixedSize(48, 48);
        connect(_back, &QAbstractButton::clicked, this, &TitleBar::backRequested);
        row->addWidget(_back);
    }

    _title = new QLabel(title);
    _title->setObjectName(QStringLiteral("title"));
    QFont f = _title->font();
    f.setPointSize(16);
    f.setWeight(QFont::Medium);
    _title->setFont(f);
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(pal);
    // Matches the button's 48 pixels, so the row is at least 4 + 48 + 4 = 56 high with or without
    // it.
    _title->setMinimumHeight(48);
    _title->setAccessibleName(title);
    row->addWidget(_title, 1);
    setAccessibleName(title);
}

QString TitleBar::title() const { return _title->text(); }

void TitleBar::setTitle(const QString &title)
{
    // The visible text and both accessible names must change together, or a screen reader would
    // announce the old title.
    _title->setText(title);
    _title->setAccessibleName(title);
    setAccessibleName(title);
}

void TitleBar::setBackgroundColor(const QColor &color)
{
    _color = color;
    update();
}

void TitleBar::setBottomWidget(QWidget *widget)
{
    // The cast relies on the constructor's vertical layout. Each call appends below the earlier
    // widgets and replaces none.
    static_cast<QVBoxLayout *>(layout())->addWidget(widget);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), _color);
}

} // namespace orvanel
