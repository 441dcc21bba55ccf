/*
 * Shows the message model's symbols as a strip of cards beside three control buttons. Data runs
 * one way: take() calls the model, and the model's changed signal runs _rebuild(), which brings
 * the cards, the bar's height, its accessible name and the scroll position up to date. A new
 * window width goes through _rebuild() too. For the scan, the static helpers describe the bar as a
 * group, while frameIfLit() and setLit() show what is lit.
 */
#include "messagebar.h"

#include "accessibility.h"
#include "argb.h"
#include "colors.h"
#include "groupframe.h"
#include "messagemodel.h"
#include "picturecache.h"
#include "scanbutton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvanel {

namespace {

const QColor buttonColor(0xE0, 0xE0, 0xE0);
const QColor barColor(0xFF, 0xFF, 0xFF, 0xF0);
// The row's margins and the fixed height in _rebuild() both count litFrame + 2, so 8 pixels on
// each side; they have to change together.
constexpr int litFrame = 6;

// One symbol of the message: a small picture over its words. Not a button: a press on it is a
// tap anywhere, as on any other part of the body that is not a control.
class MessageCard final : public QWidget
{
public:
    MessageCard(const QPixmap &picture, const QString &picturePath, int side, const QString &words,
                int wordsSize)
        : _picturePath(picturePath), _side(side)
    {
        setObjectName(QStringLiteral("messageCard"));
        // The accessible name holds the full words, since the label below may hold a shortened
        // text. words() reads it back and shows() compares it, so a card renamed later would be
        // replaced at the next rebuild.
        setAccessibleName(words);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 2, 4, 2);
        column->setSpacing(2);
        auto *image = new QLabel;
        image->setObjectName(QStringLiteral("messagePicture"));
        image->setFixedSize(side, side);
        image->setAlignment(Qt::AlignCenter);
        // Without a picture the label stays blank but keeps its fixed square, so the words stay at
        // the same height as on other cards.
        if (!picture.isNull())
            image->setPixmap(picture);
        column->addWidget(image, 0, Qt::AlignHCenter);
        auto *label = new QLabel(words);
        label->setObjectName(QStringLiteral("messageWords"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(wordsSize);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        // Long words are cut, so one symbol never takes the whole bar.
        label->setMaximumWidth(side * 2);
        label->setText(QFontMetrics(font).elidedText(words, Qt::ElideRight, side * 2));
        column->addWidget(label, 0, Qt::AlignHCenter);
    }

    [[nodiscard]] QString words() const { return accessibleName(); }
    // Whether this card already shows `symbol` at picture side `side`.
    [[nodiscard]] bool shows(const MessageSymbol &symbol, int side) const
    {
        // The size of the words isn't compared: _rebuild() derives it from the side alone, so an
        // equal side means equal type.
        return words() == symbol.words && _picturePath == symbol.picturePath && _side == side;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0, 0, 0, 40));
        p.setBrush(Qt::white);
        // The half-pixel inset puts the middle of the one-pixel outline inside the widget, so its
        // edge isn't cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QString _picturePath;
    int _side;
};

ScanButton *makeControl(const QString &name, const QString &label)
{
    auto *button = new ScanButton(label);
    button->setObjectName(name);
    accessibility::markScanItem(button, label);
    button->setToolTip(label);
    button->setBackground(buttonColor);
    button->setRadius(4);
    button->setElevation(2);
    button->setVerticalPadding(12);
    QFont font = button->font();
    font.setWeight(QFont::Bold);
    button->setFont(font);
    return button;
}

} // namespace

MessageBar::MessageBar(MessageModel &model, PictureCache &pictures, QWidget *parent)
    : QWidget(parent), _model(model), _pictures(pictures)
{
    setObjectName(QStringLiteral("messageBar"));
    accessibility::markScanItem(this, QStringLiteral("Message"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(litFrame + 2, litFrame + 2, litFrame + 2, litFrame + 2);
    row->setSpacing(8);

    _strip = new QScrollArea;
    _strip->setObjectName(QStringLiteral("messageStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setFocusPolicy(Qt::NoFocus);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the cards' holder, because _scrollToNewest() does that itself.
    _strip->setWidgetResizable(false);
    _cardsHolder = new QWidget;
    _cardsHolder->setObjectName(QStringLiteral("messageCards"));
    _cardsLayout = new QHBoxLayout(_cardsHolder);
    _cardsLayout->setContentsMargins(0, 0, 0, 0);
    _cardsLayout->setSpacing(6);
    _cardsLayout->addStretch(1);
    _strip->setWidget(_cardsHolder);
    _strip->setAutoFillBackground(false);
    _strip->viewport()->setAutoFillBackground(false);
    _strip->setStyleSheet(QStringLiteral("QScrollArea, #messageCards { background: transparent; }"));
    row->addWidget(_strip, 1);
    _strip->viewport()->installEventFilter(this);

    // The order must match the Control enum: take() gets the list index, control() looks up by
    // enum value and setLit() compares the two.
    _controls = {makeControl(QStringLiteral("speakButton"), tr("Speak")),
                 makeControl(QStringLiteral("deleteLastButton"), tr("Delete last")),
                 makeControl(QStringLiteral("clearButton"), tr("Clear"))};
    for (ScanButton *button : std::as_const(_controls))
        row->addWidget(button, 0);

    for (int i = 0; i < _controls.size(); ++i)
        connect(_controls[i], &QAbstractButton::clicked, this, [this, i] { take(i); });
    connect(&_model, &MessageModel::changed, this, &MessageBar::_rebuild);
    // The first build gives the bar its height and name. It has to come after _controls is filled,
    // because it asks the first control for its size hint.
    _rebuild();
}

ScanGroup MessageBar::scanGroup(int first)
{
    // With first = 12 the group covers 12 for Speak, 13 for Delete last and 14 for Clear.
    return {{first, first + 1, first + 2}, tr("Message"), false, true};
}

void MessageBar::addTo(QList<ScanGroup> &layout, int first, bool scannedFirst)
{
    // Only the order of the groups depends on scannedFirst; the positions count from `first`
    // either way.
    if (scannedFirst)
        layout.prepend(scanGroup(first));
    else
        layout.append(scanGroup(first));
}

bool MessageBar::frameIfLit(const ScanCycle &scan, int first, GroupFrame &frame, int width)
{
    const ScanStep *group = scan.litGroup();
    // The bar's group is recognised by its positions, so `first` must be the same number that was
    // given to addTo().
    if (!group || group->positions != scanGroup(first).positions)
        return false;
    frame.frame({this}, accessibleName(), argb(colors::red), width);
    return true;
}

void MessageBar::take(int control)
{
    // A number outside the enum, such as -1 or 3, does nothing.
    switch (control) {
    case Speak:
        _model.speak();
        break;
    case DeleteLast:
        _model.deleteLast();
        break;
    case Clear:
        _model.clear();
        break;
    default:
        break;
    }
}

void MessageBar::setWindowWidth(int width)
{
    // The constructor has already built the bar for the starting _width, so a first call with 1280
    // has nothing left to do.
    if (width == _width)
        return;
    _width = width;
    _rebuild();
}

int MessageBar::_pictureSide() const
{
    // A twentieth of the width within limits: 1280 gives 64, 600 gives 30 and is raised to 40,
    // 2400 gives 120 and is lowered to 100.
    return qBound(40, qRound(_width * 0.05), 100);
}

void MessageBar::setLit(int control)
{
    // Every control is coloured on each call, so the one lit before goes back to grey, and -1
    // matches none of them.
    for (int i = 0; i < _controls.size(); ++i)
        _controls[i]->setBackground(i == control ? argb(colors::red) : buttonColor);
}

QStringList MessageBar::shownWords() const
{
    QStringList words;
    for (QWidget *card : _cards)
        words.append(static_cast<MessageCard *>(card)->words());
    return words;
}

void MessageBar::_rebuild()
{
    const QList<MessageSymbol> &symbols = _model.symbols();
    const int side = _pictureSide();
    // A side of 64 gives 16; a side of 40 gives 10, raised to 11; a side of 100 gives 25, lowered
    // to 22.
    const int wordsSize = qBound(11, side / 4, 22);
    // Cards already shown stay as they are: adding a symbol builds one card, not the whole row.
    qsizetype same = 0;
    // Counts the leading cards that still fit. If the cards show A, B, C and the symbols are now
    // A, B, D, it stops at 2: C is deleted and D is built. A changed side matches no card, so the
    // whole row is built again.
    while (same < _cards.size() && same < symbols.size() &&
           static_cast<MessageCard *>(_cards[same])->shows(symbols[same], side))
        ++same;
    // Deleting a card also takes it out of _cardsLayout, so an index in the layout keeps meaning
    // the same as one in _cards.
    while (_cards.size() > same)
        delete _cards.takeLast();
    for (qsizetype i = same; i < symbols.size(); ++i) {
        const MessageSymbol &symbol = symbols[i];
        auto *card = new MessageCard(_pictures.picture(symbol.picturePath, QSize(side, side)),
                                     symbol.picturePath, side, symbol.words, wordsSize);
        // Before the stretch that keeps the cards at the left.
        _cardsLayout->insertWidget(static_cast<int>(i), card);
        _cards.append(card);
    }
    // Room for the picture, one line of default-font text, the row's margins and 16 more: a side
    // of 64 makes 96 plus the text line. The next line raises this if a control needs more.
    const int height = side + QFontMetrics(QFont()).height() + 2 * (litFrame + 2) + 16;
    setFixedHeight(qMax(height, _controls.first()->sizeHint().height() + 2 * (litFrame + 2)));
    const QString sentence = _model.sentence();
    accessibility::markScanItem(this,
                                sentence.isEmpty() ? tr("Message, empty") : tr("Message: %1").arg(sentence));
    _strip->setAccessibleName(accessibleName());
    _scrollToNewest();
}

void MessageBar::_scrollToNewest()
{
    // The cards take their natural width; when they are wider than the strip, it shows the end.
    _cardsLayout->activate();
    const QSize viewport = _strip->viewport()->size();
    // Cards 900 wide in a viewport of 700 give a holder of 900, and the bar then scrolls to 200.
    // Cards 400 wide give a holder as wide as the viewport, with nothing to scroll.
    _cardsHolder->resize(qMax(_cardsHolder->sizeHint().width(), viewport.width()), viewport.height());
    QScrollBar *bar = _strip->horizontalScrollBar();
    bar->setValue(bar->maximum());
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    // The strip's own size is known only once its layout has placed it.
    if (watched == _strip->viewport() && event->type() == QEvent::Resize)
        _scrollToNewest();
    // The resize is only observed here; passing it on lets the viewport handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    // Half of litFrame, 3 pixels, stays unfilled on each side.
    const QRectF face =
        QRectF(rect()).adjusted(litFrame / 2.0, litFrame / 2.0, -litFrame / 2.0, -litFrame / 2.0);
    p.fillRect(face, barColor);
}

} // namespace orvanel
