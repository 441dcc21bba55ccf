#pragma once

#include "scancycle.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace orvanel {

class GroupFrame;
class MessageModel;
class PictureCache;
class ScanButton;

// The message bar across the top of a board's body: the symbols of the sentence being built as
// small cards (picture over words), newest at the right and always in view, and its three
// controls Speak, Delete last and Clear. It shows the run's one message, so every board shows the
// same sentence. In the scan the bar is one group: lit as a whole, then its controls one by one.
class MessageBar final : public QWidget
{
    Q_OBJECT
public:
    enum Control { Speak, DeleteLast, Clear };

    MessageBar(MessageModel &model, PictureCache &pictures, QWidget *parent = nullptr);

    // Picture and type follow the window's width.
    void setWindowWidth(int width);
    // Which control is lit (-1: none). The bar lit as a whole is framed by its board.
    void setLit(int control);

    // The bar in a board's scan: one group, always entered as a group, of its three controls at
    // positions `first` to `first` + 2 (Speak, Delete last, Clear).
    [[nodiscard]] static ScanGroup scanGroup(int first);
    // Adds the bar's group to a board's layout, before or after the board's own groups.
    static void addTo(QList<ScanGroup> &layout, int first, bool scannedFirst);
    // Frames the whole bar with `frame` when the scan lights the bar's group (true), named by its
    // message for a screen reader; otherwise leaves the frame alone (false).
    bool frameIfLit(const ScanCycle &scan, int first, GroupFrame &frame, int width);

    // What a press on a control does (Speak, Delete last, Clear), also when taken by the scan.
    void take(int control);

    [[nodiscard]] ScanButton *control(Control which) const { return _controls.at(which); }
    [[nodiscard]] QList<ScanButton *> controls() const { return _controls; }
    // The strip of symbol cards (it scrolls sideways when the sentence is longer than the bar).
    [[nodiscard]] QScrollArea *strip() const { return _strip; }
    [[nodiscard]] int cardCount() const { return static_cast<int>(_cards.size()); }
    // The words shown on each card, in order.
    [[nodiscard]] QStringList shownWords() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuild();
    void _scrollToNewest();
    [[nodiscard]] int _pictureSide() const;

    MessageModel &_model;
    PictureCache &_pictures;
    QScrollArea *_strip;
    QWidget *_cardsHolder;
    QHBoxLayout *_cardsLayout;
    QList<QWidget *> _cards;
    QList<ScanButton *> _controls;
    int _width = 1280;
};

} // namespace orvanel
