/*
 * Builds the credits page as one scrolling column, filled once in the constructor. A heading comes
 * first, then a picture row for each entry of the fixed table, then the lines of a personal
 * vocabulary when one is passed in, and last the guidance and closing lines. The text labels come
 * from one helper that shows them as plain text. Pictures come from a cache held by reference,
 * which must outlive the page.
 */
#include "creditstab.h"

#include "personphoto.h"
#include "picturecache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanel {

namespace {

// In pixels. The same value sizes the picture asked of the cache and the widget that shows it, so
// the two agree.
constexpr int photoSide = 60;

// Plain character pointers let the table be constexpr. Both texts are decoded as UTF-8 when the
// rows are built, which the dash in the names needs.
struct Credit
{
    const char *name;
    const char *photoFileName;
};

// The real sources of Orvanel's content, in the order they are shown.
constexpr Credit credits[] = {
    {"OpenMoji \u2013 the picture symbols (CC BY-SA 4.0)", "openmoji.png"},
    {"Unicode CLDR \u2013 many of the English and Tamil words (Unicode License v3)", "unicode-cldr.png"},
    {"eSpeak NG and Speech Dispatcher \u2013 the speaking voice", "speech.png"},
};

// The label has no parent yet; it gets one when its layout is installed on, or already belongs to,
// a widget. Plain text format keeps imported names and licence texts from being read as markup.
QLabel *line(const QString &text, bool bold, int pointSize = 12)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// Where the boards' own words and pictures come from: the file, and the licence and author its
// boards carry. Fields the boards left empty are left out.
QWidget *vocabularyLines(const VocabularyCredit &credit)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("vocabularyCredit"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    QStringList said{QStringLiteral("Vocabulary \u201c%1\u201d \u2013 the words and pictures of the boards").arg(credit.name)};
    column->addWidget(line(said.first(), false, 14));
    const VocabularyRecord &r = credit.record;
    for (const auto &[label, value] : {std::pair{QStringLiteral("From the file"), r.source},
                                       std::pair{QStringLiteral("Licence"), r.licence},
                                       std::pair{QStringLiteral("Author"), r.author}}) {
        // From a board file of unknown origin: one line of sensible length.
        const QString text = value.simplified().left(200);
        // Tested after simplifying, so a field holding only blanks is dropped like an empty one.
        if (text.isEmpty())
            continue;
        // The label is made from the string just stored, so the accessible name and the visible
        // line cannot differ.
        said.append(QStringLiteral("%1: %2").arg(label, text));
        column->addWidget(line(said.last(), false));
    }
    // With only a licence filled in, this joins two parts, the title line and "Licence: ...", so
    // the box can be read out as one item.
    box->setAccessibleName(said.join(QStringLiteral(". ")));
    return box;
}

} // namespace

CreditsTab::CreditsTab(PictureCache &pictures, const std::optional<VocabularyCredit> &vocabulary, QWidget *parent)
    : QScrollArea(parent), _pictures(pictures)
{
    setObjectName(QStringLiteral("creditsTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    column->addWidget(line(QStringLiteral("Credits"), true, 20));
    for (const Credit &credit : credits)
        column->addWidget(buildPersonTile(QString::fromUtf8(credit.name), QString::fromUtf8(credit.photoFileName)));
    if (vocabulary)
        column->addWidget(vocabularyLines(*vocabulary));

    auto *guidance = new QWidget;
    auto *guidanceRow = new QHBoxLayout(guidance);
    guidanceRow->setContentsMargins(0, 8, 0, 0);
    guidanceRow->setSpacing(0);
    for (QLabel *part : {line(QStringLiteral("Guidance: "), true), line(QStringLiteral("The Orvanel developers"), false)}) {
        part->setWordWrap(false); // one line, the name right after its label
        guidanceRow->addWidget(part);
    }
    // Takes up the spare width, so the two unwrapped labels stay together at the left.
    guidanceRow->addStretch(1);
    column->addWidget(guidance);

    column->addWidget(line(QStringLiteral("Orvanel, a free and open-source AAC aid"), true));
    column->addWidget(line(QStringLiteral("Made with Qt, OpenMoji and Unicode CLDR"), false));
    column->addStretch(1);
    setWidget(content);
}

// The tile is returned without a parent, so the caller has to place it in a layout or own it.
QWidget *CreditsTab::buildPersonTile(const QString &name, const QString &photoFileName)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("personTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    const QPixmap picture =
        _pictures.picture(QStringLiteral("./lib/assets/") + photoFileName, QSize(photoSide, photoSide));
    row->addWidget(new PersonPhoto(picture, photoSide));
    auto *title = line(name, false, 14);
    title->setObjectName(QStringLiteral("personName"));
    row->addWidget(title, 1);
    tile->setAccessibleName(name);
    return tile;
}

} // namespace orvanel
