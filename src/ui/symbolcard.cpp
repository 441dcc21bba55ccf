#include "symbolcard.h"

#include "accessibility.h"
#include "picturecache.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace orvanel {

namespace {
constexpr int cardRadius = 4;
constexpr int cardShadow = 1;
constexpr int wordsMaxLines = 2;
} // namespace

// The symbol's picture, fitted into a square of the requested side or of the height left to it.
class SymbolCard::Picture final : public QAbstractButton
{
public:
    Picture(PictureCache &pictures, QWidget *parent) : QAbstractButton(parent), _pictures(pictures)
    {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setPath(const QString &path)
    {
        if (_path == path)
            return;
        _path = path;
        update();
    }
    [[nodiscard]] QString path() const { return _path; }
    void setSide(int side)
    {
        if (_side == side)
            return;
        _side = side;
        update();
    }
    [[nodiscard]] QSize sizeHint() const override { return {_side, _side}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A missing picture leaves its place empty; the words still show and still speak.
        const QPixmap pixmap = _pixmap();
        if (pixmap.isNull())
            return;
        QPainter p(this);
        p.drawPixmap(_pictureRect(pixmap).topLeft(), pixmap);
    }

    // Only the picture itself is the picture: a press beside it belongs to the card.
    [[nodiscard]] bool hitButton(const QPoint &pos) const override
    {
        const QPixmap pixmap = _pixmap();
        return !pixmap.isNull() && _pictureRect(pixmap).contains(pos);
    }

private:
    [[nodiscard]] QPixmap _pixmap() const
    {
        const int side = std::min({_side, width(), height()});
        if (side <= 0 || _path.isEmpty())
            return {};
        return _pictures.picture(_path, QSize(side, side));
    }
    [[nodiscard]] QRect _pictureRect(const QPixmap &pixmap) const
    {
        return {QPoint((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2), pixmap.size()};
    }

    PictureCache &_pictures;
    QString _path;
    int _side = 0;
};

// The words: centred, extra bold, at most two lines, the rest cut off with an ellipsis.
class SymbolCard::Words final : public QWidget
{
public:
    explicit Words(QWidget *parent) : QWidget(parent)
    {
        // Presses on the words belong to the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QFont f = font();
        f.setWeight(QFont::ExtraBold);
        setFont(f);
    }

    void setText(const QString &text)
    {
        if (_text == text)
            return;
        _text = text;
        setAccessibleName(text);
        _relayout();
    }
    [[nodiscard]] QString text() const { return _text; }
    void setPixelSize(int size)
    {
        QFont f = font();
        if (f.pixelSize() == size)
            return;
        f.setPixelSize(size);
        setFont(f);
        _relayout();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        qreal height = 0;
        for (const QString &line : _lines())
            height += _lineLayout(line)->lineAt(0).height();
        return {0, qCeil(height)};
    }

protected:
    void resizeEvent(QResizeEvent *) override { _relayout(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        qreal y = 0;
        for (const QString &line : _lines()) {
            const auto layout = _lineLayout(line);
            layout->draw(&p, QPointF(0, y));
            y += layout->lineAt(0).height();
        }
    }

private:
    void _relayout()
    {
        updateGeometry();
        update();
    }

    // One line, centred. Its height comes from the fonts that really draw it: Tamil is drawn by a
    // fallback font that reaches higher and lower than the widget's own.
    [[nodiscard]] std::unique_ptr<QTextLayout> _lineLayout(const QString &text) const
    {
        auto layout = std::make_unique<QTextLayout>(text, font());
        layout->setTextOption(QTextOption(Qt::AlignHCenter));
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(std::max(1, width()));
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        return layout;
    }

    // Word-wrapped lines; the second one takes the rest of the text and is elided.
    [[nodiscard]] QStringList _lines() const
    {
        if (_text.isEmpty() || width() <= 0)
            return _text.isEmpty() ? QStringList{} : QStringList{_text};
        QTextLayout layout(_text, font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            if (lines.size() == wordsMaxLines - 1) {
                const QString rest = _text.mid(line.textStart()).simplified();
                lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width()));
                break;
            }
            lines.append(_text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    QString _text;
};

SymbolCard::SymbolCard(PictureCache &pictures, QWidget *parent)
    : QAbstractButton(parent), _picture(new Picture(pictures, this)), _words(new Words(this))
{
    setFocusPolicy(Qt::NoFocus);
    accessibility::markScanItem(this, QString());
    _picture->setObjectName(QStringLiteral("symbolPicture"));
    _words->setObjectName(QStringLiteral("symbolWords"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8 + cardShadow);
    column->setSpacing(8);
    column->addWidget(_picture, 1);
    column->addWidget(_words);
    connect(_picture, &QAbstractButton::clicked, this, &SymbolCard::pictureClicked);
}

void SymbolCard::setPicture(const QString &path) { _picture->setPath(path); }

QString SymbolCard::picturePath() const { return _picture->path(); }

void SymbolCard::setPictureSide(int side) { _picture->setSide(side); }

void SymbolCard::setWords(const QString &words)
{
    _words->setText(words);
    // The board sets the words again at every scan step; only a change is news to a screen
    // reader (each name set is sent to it as a change).
    if (accessibleName() != words)
        setAccessibleName(words);
    // The picture speaks the same words without choosing the symbol.
    const QString say = tr("Say %1").arg(words);
    if (_picture->accessibleName() != say)
        _picture->setAccessibleName(say);
}

QString SymbolCard::words() const { return _words->text(); }

void SymbolCard::setWordsPixelSize(int size) { _words->setPixelSize(size); }

void SymbolCard::setBackground(const QColor &color)
{
    if (_background == color)
        return;
    _background = color;
    update();
}

void SymbolCard::setBorder(const QColor &color, int width)
{
    if (_borderColor == color && _borderWidth == width)
        return;
    _borderColor = color;
    _borderWidth = width;
    update();
}

QAbstractButton *SymbolCard::pictureButton() const { return _picture; }

QWidget *SymbolCard::wordsLabel() const { return _words; }

void SymbolCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0, 0, 0, -cardShadow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(face.translated(0, cardShadow), cardRadius, cardRadius);
    p.setBrush(isDown() ? _background.darker(105) : _background);
    p.drawRoundedRect(face, cardRadius, cardRadius);
    if (_borderWidth > 0 && _borderColor.alpha() > 0) {
        const qreal half = _borderWidth / 2.0;
        p.setPen(QPen(_borderColor, _borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(half, half, -half, -half), cardRadius, cardRadius);
    }
}

} // namespace orvanel
