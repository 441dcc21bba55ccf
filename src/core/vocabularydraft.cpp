/*
 * Holds a vocabulary as lists of categories and symbols and turns them back into catalogue JSON.
 * The constructor unpacks each stored entry into a symbol but keeps the entry beside it, and
 * catalogueJson later lays the edited values over that entry. An edit first checks its indexes and
 * texts, then calls _step to put the whole category list on the undo stack, and only then changes
 * the list. A refused edit therefore leaves neither an undo step nor a dirty mark. Undo puts back
 * the last list saved that way.
 */
#include "vocabularydraft.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvanel {

VocabularyDraft::VocabularyDraft(QString name, QString language, VocabularyRecord record,
                                 QList<orvanel::Category> categories, QString pictures, QString revision,
                                 int maxTextChars)
    : _name(std::move(name)), _language(std::move(language)), _record(std::move(record)),
      _pictures(std::move(pictures)), _revision(std::move(revision)), _maxTextChars(maxTextChars)
{
    _categories.reserve(categories.size());
    for (const orvanel::Category &stored : categories) {
        Category category{stored.name, {}};
        category.symbols.reserve(stored.imageIds.size());
        for (const SymbolEntry &entry : stored.imageIds) {
            Symbol symbol;
            // A symbol whose words cannot be read shows none; editing gives it some.
            try {
                symbol.words = catalogue::words(entry);
            } catch (const CatalogueError &) {
            }
            // A label equal to the words is left empty, which already means that the words are
            // shown. Kept, it would stop following them: with the words "water" changed to
            // "juice", an empty label shows "juice", while a stored "water" would stay on the
            // card.
            const QJsonValue label = entry.value(QStringLiteral("label"));
            if (label.isString() && label.toString() != symbol.words)
                symbol.label = label.toString();
            symbol.picture = Picture::Stored;
            symbol.id = catalogue::textForm(entry.value(QStringLiteral("id")));
            symbol.entry = entry;
            category.symbols.append(std::move(symbol));
        }
        _categories.append(std::move(category));
    }
}

int VocabularyDraft::symbolCount() const
{
    int n = 0;
    for (const Category &c : _categories)
        n += int(c.symbols.size());
    return n;
}

QString VocabularyDraft::picturePath(const Symbol &symbol) const
{
    // Without a picture folder the joined path would start at the root of the file system, as in
    // "/12.png", so the answer is empty instead.
    if (symbol.picture != Picture::Stored || _pictures.isEmpty())
        return {};
    return _pictures + u'/' + symbol.id + QStringLiteral(".png");
}

QString VocabularyDraft::_checkText(const QString &text, const QString &what, bool required) const
{
    if (required && text.trimmed().isEmpty())
        return QStringLiteral("The %1 cannot be empty.").arg(what);
    // The length is that of the text as given, before the callers trim it, and counts UTF-16
    // units: with a limit of 300, 298 letters followed by three spaces are refused.
    if (text.size() > _maxTextChars)
        return QStringLiteral("The %1 is longer than %2 characters.").arg(what).arg(_maxTextChars);
    return {};
}

// `except` is the index of the category being renamed, so that it does not clash with itself; -1
// matches no index and compares the name with every category. The comparison is exact, so "Food"
// and "food" can stand side by side.
QString VocabularyDraft::_checkName(const QString &name, int except) const
{
    if (QString why = _checkText(name, QStringLiteral("category's name"), true); !why.isEmpty())
        return why;
    // The boards find a category by its name: a second one of the same name could never be opened.
    for (int i = 0; i < _categories.size(); ++i) {
        if (i != except && _categories.at(i).name == name.trimmed())
            return QStringLiteral("There is already a category named “%1”.").arg(name.trimmed());
    }
    return {};
}

// Must run after the last check and before the first change, since it saves the list as it stands.
// Copying the whole list is cheap: Qt's lists share their data until one of the copies is changed.
void VocabularyDraft::_step(const QString &what)
{
    _undo.append({what, _categories, _dirty});
    _dirty = true;
}

// The dirty mark goes back together with the list. After opening a draft and making two changes,
// the steps hold false and true; the first undo leaves the draft dirty, the second makes it
// unchanged again. The step is taken off the stack, so it cannot be redone.
QString VocabularyDraft::undo()
{
    if (_undo.isEmpty())
        return {};
    Step step = _undo.takeLast();
    _categories = std::move(step.before);
    _dirty = step.dirty;
    return step.what;
}

QString VocabularyDraft::addCategory(const QString &name)
{
    if (QString why = _checkName(name, -1); !why.isEmpty())
        return why;
    _step(QStringLiteral("Add category"));
    _categories.append({name.trimmed(), {}});
    return {};
}

QString VocabularyDraft::renameCategory(int c, const QString &name)
{
    if (!_has(c))
        return QStringLiteral("There is no such category.");
    // An unchanged name succeeds before the name check and adds no undo step, so a stored name
    // that today's limits would refuse can still be confirmed as it is.
    if (_categories.at(c).name == name.trimmed())
        return {};
    if (QString why = _checkName(name, c); !why.isEmpty())
        return why;
    _step(QStringLiteral("Rename category"));
    _categories[c].name = name.trimmed();
    return {};
}

QString VocabularyDraft::removeCategory(int c)
{
    if (!_has(c))
        return QStringLiteral("There is no such category.");
    _step(QStringLiteral("Remove category"));
    _categories.removeAt(c);
    return {};
}

QString VocabularyDraft::moveCategory(int from, int to)
{
    if (!_has(from) || !_has(to))
        return QStringLiteral("There is no such category.");
    if (from == to)
        return {};
    _step(QStringLiteral("Move category"));
    // `to` is the position after the move, not a gap between neighbours: moving 0 to 2 in A, B, C
    // gives B, C, A.
    _categories.move(from, to);
    return {};
}

QString VocabularyDraft::addSymbol(int c, const QString &words, const QString &label)
{
    if (!_has(c))
        return QStringLiteral("There is no such category.");
    if (QString why = _checkText(words, QStringLiteral("words"), true); !why.isEmpty())
        return why;
    if (QString why = _checkText(label, QStringLiteral("label"), false); !why.isEmpty())
        return why;
    _step(QStringLiteral("Add symbol"));
    Symbol symbol;
    symbol.words = words.trimmed();
    symbol.label = label.trimmed() == symbol.words ? QString() : label.trimmed();
    _categories[c].symbols.append(std::move(symbol));
    return {};
}

QString VocabularyDraft::setWords(int c, int s, const QString &words)
{
    if (!_has(c, s))
        return QStringLiteral("There is no such symbol.");
    if (QString why = _checkText(words, QStringLiteral("words"), true); !why.isEmpty())
        return why;
    // Compared after trimming, so that only an added space does not cost an undo step.
    if (symbol(c, s).words == words.trimmed())
        return {};
    _step(QStringLiteral("Change words"));
    _categories[c].symbols[s].words = words.trimmed();
    return {};
}

QString VocabularyDraft::setLabel(int c, int s, const QString &label)
{
    if (!_has(c, s))
        return QStringLiteral("There is no such symbol.");
    if (QString why = _checkText(label, QStringLiteral("label"), false); !why.isEmpty())
        return why;
    // Typing the symbol's own words as its label clears the label. The comparison below uses this
    // reduced form, so doing so on a symbol without a label changes nothing.
    const QString shown = label.trimmed() == symbol(c, s).words ? QString() : label.trimmed();
    if (symbol(c, s).label == shown)
        return {};
    _step(QStringLiteral("Change label"));
    _categories[c].symbols[s].label = shown;
    return {};
}

QString VocabularyDraft::setPicture(int c, int s, QByteArray png)
{
    if (!_has(c, s))
        return QStringLiteral("There is no such symbol.");
    if (png.isEmpty())
        return QStringLiteral("The picture is empty.");
    _step(QStringLiteral("Change picture"));
    // Take this reference only after _step. One taken earlier would point into the data that the
    // saved list then shares, and writing through it would change the undo step as well.
    Symbol &symbol = _categories[c].symbols[s];
    symbol.picture = Picture::New;
    // The bytes are shared and constant, so the saved lists hold the same picture without copying
    // it, and a picture replaced or cleared later lives on while an undo step still refers to it.
    symbol.png = std::make_shared<const QByteArray>(std::move(png));
    // The old id names the replaced picture; catalogueJson without `ids` would otherwise write it
    // for the new one.
    symbol.id.clear();
    return {};
}

QString VocabularyDraft::clearPicture(int c, int s)
{
    if (!_has(c, s))
        return QStringLiteral("There is no such symbol.");
    if (symbol(c, s).picture == Picture::Card)
        return {};
    _step(QStringLiteral("Remove picture"));
    Symbol &symbol = _categories[c].symbols[s];
    symbol.picture = Picture::Card;
    symbol.png.reset();
    symbol.id.clear();
    return {};
}

QString VocabularyDraft::removeSymbol(int c, int s)
{
    if (!_has(c, s))
        return QStringLiteral("There is no such symbol.");
    _step(QStringLiteral("Remove symbol"));
    _categories[c].symbols.removeAt(s);
    return {};
}

QString VocabularyDraft::moveSymbol(int c, int from, int to)
{
    if (!_has(c, from) || !_has(c, to))
        return QStringLiteral("There is no such symbol.");
    if (from == to)
        return {};
    _step(QStringLiteral("Move symbol"));
    _categories[c].symbols.move(from, to);
    return {};
}

QString VocabularyDraft::moveSymbolTo(int c, int s, int to)
{
    if (!_has(c, s) || !_has(to))
        return QStringLiteral("There is no such symbol.");
    if (c == to)
        return {};
    _step(QStringLiteral("Move symbol to another category"));
    _categories[to].symbols.append(_categories[c].symbols.takeAt(s));
    return {};
}

// Starts each entry from the stored one, so members that are not edited here pass through, and
// replaces only the id, the words and the label.
QByteArray VocabularyDraft::catalogueJson(const QList<QStringList> &ids) const
{
    QJsonArray categories;
    for (int c = 0; c < _categories.size(); ++c) {
        const Category &category = _categories.at(c);
        QJsonArray entries;
        for (int s = 0; s < category.symbols.size(); ++s) {
            const Symbol &symbol = category.symbols.at(s);
            SymbolEntry entry = symbol.entry;
            // A non-empty `ids` must follow the draft's shape, as the lookups are not checked
            // here. Categories of 2, 0 and 1 symbols need lists of 2, 0 and 1 ids: the empty one
            // keeps its place, or the third category would look in the wrong list.
            entry.insert(QStringLiteral("id"), ids.isEmpty() ? symbol.id : ids.at(c).at(s));
            // Words that were not changed keep the form they were stored in.
            bool same = false;
            try {
                same = catalogue::words(entry) == symbol.words;
            } catch (const CatalogueError &) {
            }
            // Also reached when the entry's words cannot be read, since `same` then stays false.
            // The words are written as an array with one element.
            if (!same)
                entry.insert(QStringLiteral("text"), QJsonArray{symbol.words});
            // Removing matters as much as inserting: the copied entry may still carry the label it
            // was stored with, which would come back after the caregiver cleared it.
            if (symbol.label.isEmpty())
                entry.remove(QStringLiteral("label"));
            else
                entry.insert(QStringLiteral("label"), symbol.label);
            entries.append(entry);
        }
        categories.append(
            QJsonObject{{QStringLiteral("name"), category.name}, {QStringLiteral("imageIds"), entries}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("categories"), categories}})
        .toJson(QJsonDocument::Indented);
}

} // namespace orvanel
