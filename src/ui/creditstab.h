#pragma once

#include <QScrollArea>

namespace orvanel {

class PictureCache;

// The second page of the about screen: where Orvanel's pictures, words and voice come from.
class CreditsTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit CreditsTab(PictureCache &pictures, QWidget *parent = nullptr);

    // One row: a 60x60 round picture from "./lib/assets/" + photoFileName, then the name.
    [[nodiscard]] QWidget *buildPersonTile(const QString &name, const QString &photoFileName);

private:
    PictureCache &_pictures;
};

} // namespace orvanel
