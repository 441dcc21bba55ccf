#pragma once

#include "bodyarea.h"
#include "categoryspecific.h"
#include "harness.h"
#include "scanbutton.h"
#include "symbolcard.h"
#include "testpictures.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvanel::test {

// A category of `count` symbols with ids first, first + 1, ... and words "w<id>".
inline QJsonObject symbolCategory(const QString &name, int count, int first = 1)
{
    QJsonArray symbols;
    for (int id = first; id < first + count; ++id)
        symbols.append(QJsonObject{{"id", id}, {"text", QJsonArray{QStringLiteral("w%1").arg(id)}}});
    return {{"name", name}, {"imageIds", symbols}};
}

// Food: 10 symbols. Big: 20. Bad: a symbol whose "text" is not a list, then a good one. Empty: none.
inline QByteArray symbolCatalogue()
{
    QJsonObject bad{{"name", "Bad"},
                    {"imageIds", QJsonArray{QJsonObject{{"id", 1}, {"text", "oops"}},
                                            QJsonObject{{"id", 2}, {"text", QJsonArray{"fine"}}}}}};
    const QJsonArray categories{symbolCategory("Food", 10), symbolCategory("Big", 20), bad,
                                QJsonObject{{"name", "Empty"}, {"imageIds", QJsonArray{}}}};
    return QJsonDocument(QJsonObject{{"categories", categories}}).toJson();
}

inline QByteArray tinyPng() { return pngBytes(40, QColor(0x21, 0x96, 0xF3)); }

// The app on fakes with a symbol board pushed over the home menu.
struct SymbolBoard
{
    Harness h;
    CategorySpecific *board = nullptr;

    CategorySpecific *open(const QString &category)
    {
        if (!h.assets.files.contains(QStringLiteral("lib/assets/english_category.json")))
            h.assets.put(QStringLiteral("lib/assets/english_category.json"), symbolCatalogue());
        for (int id = 1; id <= 20; ++id)
            h.assets.put(QStringLiteral("lib/assets/symbols/%1.png").arg(id), tinyPng());
        h.start();
        board = new CategorySpecific(h.context, h.navigator(), category);
        h.navigator().push(board);
        Harness::settle();
        return board;
    }

    // A tap on the body where no card or control is.
    void tapBody() const { Harness::tap(board->findChild<QWidget *>(QStringLiteral("body")), {2, 2}); }
    [[nodiscard]] SymbolCard *card(int position) const
    {
        return board->findChild<SymbolCard *>(QStringLiteral("symbolCard%1").arg(position));
    }
    [[nodiscard]] ScanButton *control(const char *name) const
    {
        return board->findChild<ScanButton *>(QLatin1String(name));
    }
    [[nodiscard]] bool boardIsOpen() const { return h.navigator().depth() == 2 && h.top() == board; }
};

} // namespace orvanel::test
