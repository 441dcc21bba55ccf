#pragma once

#include "assetbundle.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orvanel {

// A catalogue that does not have the expected shape. what() names what was wrong and where.
class CatalogueError : public std::runtime_error
{
public:
    explicit CatalogueError(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// One decoded symbol object of a category's "imageIds", kept whole: only "id" and "text" are read.
using SymbolEntry = QJsonObject;

// One picture category of the catalogue.
struct Category
{
    QString name;
    QList<SymbolEntry> imageIds;

    // Requires "name" to be a string and "imageIds" an array of objects; throws CatalogueError.
    [[nodiscard]] static Category fromJson(const QJsonValue &value);
};

namespace catalogue {

// "lib/assets/<language>_category.json"
[[nodiscard]] QString path(const QString &contentLanguage);

// The text form of a decoded value: a string as it is, a whole number in decimal digits, a
// missing member or null as "null".
[[nodiscard]] QString textForm(const QJsonValue &value);

// "lib/assets/symbols/<id>.png"
[[nodiscard]] QString picturePath(const SymbolEntry &entry);
// The picture path of a category's card: its first symbol's, or an empty id without symbols.
[[nodiscard]] QString cardPicturePath(const Category &category);

// The words of a symbol: the text forms of its "text" items joined with ", ". Throws
// CatalogueError when "text" is not an array.
[[nodiscard]] QString words(const SymbolEntry &entry);

// What a symbol's card shows: its "label" when it has one that is not empty, else its words.
// Throws CatalogueError as words() does.
[[nodiscard]] QString label(const SymbolEntry &entry);

// Decodes a catalogue and converts every category, all or nothing. Throws CatalogueError.
[[nodiscard]] QList<Category> parseCategories(const QString &text);

// The symbols of the first category named exactly `name`, or nothing when no category has that
// name. Categories after the match are never looked at. Throws CatalogueError.
[[nodiscard]] std::optional<QList<SymbolEntry>> findSymbols(const QString &text, const QString &name);

// What a board's load made of a catalogue: the text of the error that stopped it, or the value.
template<typename T>
struct Loaded
{
    std::optional<QString> error;
    T value{};
};

// Decodes a catalogue just read with `parse`; a failed read or a failed decoding becomes the
// error's text. Touches nothing else, so it may run off the UI thread.
template<typename Parse>
[[nodiscard]] auto load(const AssetText &read, Parse parse) -> Loaded<std::invoke_result_t<Parse &, const QString &>>
{
    Loaded<std::invoke_result_t<Parse &, const QString &>> loaded;
    if (!read.ok) {
        loaded.error = read.error;
        return loaded;
    }
    try {
        loaded.value = parse(read.text);
    } catch (const std::exception &e) {
        loaded.error = QString::fromUtf8(e.what());
    }
    return loaded;
}

} // namespace catalogue
} // namespace orvanel
