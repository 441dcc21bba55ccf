#pragma once

#include <QAbstractButton>
#include <QColor>

namespace orvanel {

class PictureCache;

// One symbol on the symbol board: its picture over its words, on a card whose border shows the
// scan highlight. A click on the picture is the picture's own (pictureClicked), a click anywhere
// else on the card is the card's (clicked).
class SymbolCard final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SymbolCard(PictureCache &pictures, QWidget *parent = nullptr);

    void setPicture(const QString &path);
    [[nodiscard]] QString picturePath() const;
    // The picture is asked for as a square of this side, and shrinks to the height the card has
    // left for it.
    void setPictureSide(int side);
    void setWords(const QString &words);
    [[nodiscard]] QString words() const;
    void setWordsPixelSize(int size);

    void setBackground(const QColor &color);
    [[nodiscard]] QColor background() const { return _background; }
    void setBorder(const QColor &color, int width);
    [[nodiscard]] QColor borderColor() const { return _borderColor; }
    [[nodiscard]] int borderWidth() const { return _borderWidth; }

    [[nodiscard]] QAbstractButton *pictureButton() const;
    [[nodiscard]] QWidget *wordsLabel() const;

signals:
    void pictureClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Picture;
    class Words;
    Picture *_picture;
    Words *_words;
    QColor _background{Qt::white};
    QColor _borderColor{Qt::transparent};
    int _borderWidth = 0;
};

} // namespace orvanel
