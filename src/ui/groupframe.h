#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvanel {

// The highlight of a group of scanned controls lit as a whole (a row of cards, the navigation
// row): one frame drawn round all of them, above them, in the colour of the single highlight. It
// follows its members when they move, takes no presses (a tap goes on to the board), and is what
// assistive technology is told is lit, as a group named by its members.
class GroupFrame final : public QWidget
{
    Q_OBJECT
public:
    // `parent` must hold every member, however deep.
    explicit GroupFrame(QWidget *parent);

    // Frames `members` (null entries are left out) and names the group; shows the frame.
    void frame(const QList<QWidget *> &members, const QString &name, const QColor &color, int width);
    // Hides the frame.
    void clear();
    [[nodiscard]] QList<QWidget *> members() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();

    QList<QPointer<QWidget>> _members;
    QColor _color;
    int _width = 0;
};

} // namespace orvanel
