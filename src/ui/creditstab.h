#pragma once

#include "vocabularyrecord.h"

#include <QScrollArea>

#include <optional>

namespace orvanel {

class PictureCache;

// A personal vocabulary in use, to be credited: its name and the record of its import.
struct VocabularyCredit
{
    QString name;
    VocabularyRecord record;
};

// The second page of the about screen: where Orvanel's pictures, words and voice come from.
class CreditsTab : public QScrollArea
{
    Q_OBJECT
public:
    // `vocabulary`: the personal vocabulary the boards show, credited after the app's own sources.
    explicit CreditsTab(PictureCache &pictures, const std::optional<VocabularyCredit> &vocabulary = std::nullopt,
                        QWidget *parent = nullptr);

    // One row: a 60x60 round picture from "./lib/assets/" + photoFileName, then the name.
    [[nodiscard]] QWidget *buildPersonTile(const QString &name, const QString &photoFileName);

private:
    PictureCache &_pictures;
};

} // namespace orvanel
