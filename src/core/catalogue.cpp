/*
 * Reads the catalogue's JSON text into categories and symbol entries, and derives picture paths
 * and texts from an entry. Both readers start in categoriesOf(), which checks the outer structure:
 * parseCategories() then converts the whole list, while findSymbols() converts just the category
 * asked for. Symbol entries stay raw JSON objects, so their fields are looked at only when a path,
 * words or a label is wanted. Structural errors are thrown as CatalogueError, with the place added
 * to the message on the way up.
 */
#include "catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace orvanel {

namespace {

QString kindOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    // What QJsonObject::value() returns for an absent key, so a message can tell a missing member
    // from a null one.
    case QJsonValue::Undefined: return QStringLiteral("missing");
    }
    return QStringLiteral("unknown");
}

// `where` only opens the error messages. An empty array gives an empty list, and one element that
// is not an object rejects the whole list; the members of each object are not checked here.
QList<SymbolEntry> symbolsOf(const QJsonValue &imageIds, const QString &where)
{
    if (!imageIds.isArray())
        throw CatalogueError(QStringLiteral("%1: \"imageIds\" is %2, not an array").arg(where, kindOf(imageIds)));
    const QJsonArray array = imageIds.toArray();
    QList<SymbolEntry> entries;
    entries.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isObject())
            throw CatalogueError(QStringLiteral("%1: element %2 of \"imageIds\" is %3, not an object")
                                     .arg(where, QString::number(i), kindOf(item)));
        entries.append(item.toObject());
    }
    return entries;
}

QJsonArray categoriesOf(const QString &text)
{
    QJsonParseError error{};
    // The parser sees UTF-8, so the offset in the error counts bytes, not characters of `text`.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw CatalogueError(QStringLiteral("the catalogue is not valid JSON: %1 at offset %2")
                                 .arg(error.errorString(), QString::number(error.offset)));
    if (!document.isObject())
        throw CatalogueError(QStringLiteral("the catalogue's top level is not an object"));
    const QJsonValue categories = document.object().value(QStringLiteral("categories"));
    if (!categories.isArray())
        throw CatalogueError(QStringLiteral("\"categories\" is %1, not an array").arg(kindOf(categories)));
    return categories.toArray();
}

} // namespace

Category Category::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw CatalogueError(QStringLiteral("a category is %1, not an object").arg(kindOf(value)));
    const QJsonObject object = value.toObject();
    // The name is checked before the symbols because their error messages quote it. An empty
    // string is accepted as a name.
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        throw CatalogueError(QStringLiteral("\"name\" of a category is %1, not a string").arg(kindOf(name)));
    return {name.toString(),
            symbolsOf(object.value(QStringLiteral("imageIds")),
                      QStringLiteral("category \"%1\"").arg(name.toString()))};
}

namespace catalogue {

QString path(const QString &contentLanguage)
{
    return QStringLiteral("lib/assets/") + contentLanguage + QStringLiteral("_category.json");
}

// Gives any JSON value a text, so an id written as 12 or as "12" leads to the same picture path.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d) {
            // Below this bound, which is under 2^53, a whole double converts to qint64 exactly, so
            // 12.0 becomes "12".
            if (std::fabs(d) < 9.0e15)
                return QString::number(static_cast<qint64>(d));
            // Larger whole numbers are written out without an exponent, since the cast could
            // overflow: 1e20 becomes a 1 and twenty zeros.
            return QString::number(d, 'f', 0);
        }
        // 17 significant digits are enough to tell any two doubles apart, at the price of 0.1
        // becoming "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    // An absent member reads the same as null, so an entry without an id gets the path
    // lib/assets/symbols/null.png.
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString picturePath(const SymbolEntry &entry)
{
    return QStringLiteral("lib/assets/symbols/") + textForm(entry.value(QStringLiteral("id"))) +
           QStringLiteral(".png");
}

QString cardPicturePath(const Category &category)
{
    // first() must not be called on an empty list, so a category without symbols gets a path with
    // no id in it.
    if (category.imageIds.isEmpty())
        return QStringLiteral("lib/assets/symbols/.png");
    return picturePath(category.imageIds.first());
}

QString words(const SymbolEntry &entry)
{
    const QJsonValue text = entry.value(QStringLiteral("text"));
    if (!text.isArray())
        throw CatalogueError(QStringLiteral("\"text\" of symbol \"%1\" is %2, not a list")
                                 .arg(textForm(entry.value(QStringLiteral("id"))), kindOf(text)));
    // Items need not be strings: ["go", 2, null] becomes "go, 2, null", and an empty list gives an
    // empty string.
    QStringList parts;
    for (const QJsonValue &item : text.toArray())
        parts.append(textForm(item));
    return parts.join(QStringLiteral(", "));
}

QString label(const SymbolEntry &entry)
{
    const QJsonValue label = entry.value(QStringLiteral("label"));
    // A label that is absent, empty or not a string falls through to words(), which throws if
    // "text" is not a list. With a usable label, "text" is never looked at.
    if (label.isString() && !label.toString().isEmpty())
        return label.toString();
    return words(entry);
}

QList<Category> parseCategories(const QString &text)
{
    const QJsonArray array = categoriesOf(text);
    QList<Category> categories;
    categories.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            categories.append(Category::fromJson(array.at(i)));
        } catch (const CatalogueError &e) {
            // Adds the zero-based position, as in: category 3: "name" of a category is missing,
            // not a string. One bad category fails the whole call, and those already converted are
            // dropped.
            throw CatalogueError(QStringLiteral("category %1: %2").arg(QString::number(i), e.message()));
        }
    }
    return categories;
}

// Parses the whole text on every call, then stops at the first category whose name matches
// exactly, case included. Later duplicates are ignored and later faulty categories go unnoticed.
std::optional<QList<SymbolEntry>> findSymbols(const QString &text, const QString &name)
{
    const QJsonArray array = categoriesOf(text);
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isObject())
            throw CatalogueError(
                QStringLiteral("category %1 is %2, not an object").arg(QString::number(i), kindOf(item)));
        const QJsonObject object = item.toObject();
        const QJsonValue itemName = object.value(QStringLiteral("name"));
        // A category whose name is not a string is passed over here, whereas parseCategories()
        // throws for it.
        if (itemName.isString() && itemName.toString() == name)
            return symbolsOf(object.value(QStringLiteral("imageIds")),
                             QStringLiteral("category %1 (\"%2\")").arg(QString::number(i), name));
    }
    // No such category, which differs from the empty list returned for a category that has no
    // symbols.
    return std::nullopt;
}

} // namespace catalogue
} // namespace orvanel
