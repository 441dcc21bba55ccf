/*
 * Draws one frame round a changing set of widgets. Framing a new set moves the event filters from
 * the old members to the new ones, and from then on a move, resize, show or hide of a member
 * recomputes the frame's rectangle. Members are held as guarded pointers, so one that is destroyed
 * is simply passed over.
 */
#include "groupframe.h"

#include "accessibility.h"

#include <QEvent>
#include <QPainter>

namespace orvanel {

namespace {
// How far the frame reaches out from its members: half the grid's spacing, so that a lit row's
// frame never covers the rows beside it; the rest of its width lies on the members' edges.
constexpr int reach = 4;
} // namespace

GroupFrame::GroupFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    accessibility::markScanGroup(this);
    hide();
}

void GroupFrame::frame(const QList<QWidget *> &members, const QString &name, const QColor &color, int width)
{
    // The old filters go first, or a widget that left the group would still cause the frame to be
    // placed again.
    for (const QPointer<QWidget> &member : std::as_const(_members)) {
        if (member)
            member->removeEventFilter(this);
    }
    _members.clear();
    for (QWidget *member : members) {
        if (!member)
            continue;
        _members.append(member);
        member->installEventFilter(this);
    }
    _color = color;
    _width = width;
    if (accessibleName() != name)
        setAccessibleName(name);
    _place();
    raise();
    show();
    // A new colour or width may come with an unchanged rectangle, which by itself would not cause
    // a repaint.
    update();
}

void GroupFrame::clear()
{
    for (const QPointer<QWidget> &member : std::as_const(_members)) {
        if (member)
            member->removeEventFilter(this);
    }
    _members.clear();
    hide();
}

QList<QWidget *> GroupFrame::members() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &member : _members) {
        if (member)
            out.append(member);
    }
    return out;
}

bool GroupFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        _place();
        break;
    default:
        break;
    }
    // The base class does not consume the event, so the member still receives it.
    return QWidget::eventFilter(watched, event);
}

void GroupFrame::_place()
{
    QRect united;
    for (const QPointer<QWidget> &member : std::as_const(_members)) {
        // Tests for explicit hiding, not visibility, so members count even before their window is
        // shown.
        if (!member || member->isHidden())
            continue;
        const QRect r(member->mapTo(parentWidget(), QPoint(0, 0)), member->size());
        united = united.united(r);
    }
    if (united.isEmpty()) {
        setGeometry(QRect());
        return;
    }
    setGeometry(united.adjusted(-reach, -reach, reach, reach));
}

void GroupFrame::paintEvent(QPaintEvent *)
{
    if (_width <= 0)
        return;
    QPainter p(this);
    QPen pen(_color, _width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its line, so the rectangle is inset by half the width. At width 10 the
    // inset is 5 and the whole stroke stays inside the frame: 4 pixels beyond the members, 6 over
    // their edges.
    const qreal half = _width / 2.0;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

} // namespace orvanel
