#pragma once

#include "catalogue.h"
#include "vocabularyrecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace orvanel {

// A vocabulary opened for editing: its categories and symbols held in memory, changed step by
// step, each step undoable, until it is saved whole or dropped. Nothing here touches the disk;
// the vocabulary service opens and saves drafts.
class VocabularyDraft
{
public:
    // Where a symbol's picture comes from when the draft is saved.
    enum class Picture {
        Stored, // the file `id` names among the pictures it was opened with
        New,    // `png`, made from a file the caregiver chose
        Card,   // the plain card with the symbol's label, drawn on saving
    };
    struct Symbol
    {
        QString words; // spoken
        QString label; // shown; empty: the words
        Picture picture = Picture::Card;
        QString id;                            // Stored: the picture's id
        std::shared_ptr<const QByteArray> png; // New
        SymbolEntry entry; // as it was stored: members the app does not read are carried along

        // What the card shows.
        [[nodiscard]] QString shown() const { return label.isEmpty() ? words : label; }
    };
    struct Category
    {
        QString name;
        QList<Symbol> symbols;
    };

    VocabularyDraft() = default;
    // `name` empty: the built-in vocabulary. `pictures`: the folder the stored pictures are in.
    // `revision` tells the stored vocabulary apart from any later one saved over it.
    VocabularyDraft(QString name, QString language, VocabularyRecord record,
                    QList<orvanel::Category> categories, QString pictures, QString revision,
                    int maxTextChars = 300);

    [[nodiscard]] const QString &name() const { return _name; }
    [[nodiscard]] const QString &language() const { return _language; }
    [[nodiscard]] const VocabularyRecord &record() const { return _record; }
    [[nodiscard]] const QString &revision() const { return _revision; }
    [[nodiscard]] const QList<Category> &categories() const { return _categories; }
    [[nodiscard]] const Category &category(int c) const { return _categories.at(c); }
    [[nodiscard]] const Symbol &symbol(int c, int s) const { return _categories.at(c).symbols.at(s); }
    [[nodiscard]] int symbolCount() const;
    // The file of a Stored picture; empty for the others.
    [[nodiscard]] QString picturePath(const Symbol &symbol) const;

    // Each change returns an empty text when made, else why it was not (one line, nothing changed).
    QString addCategory(const QString &name);
    QString renameCategory(int c, const QString &name);
    QString removeCategory(int c);
    QString moveCategory(int from, int to);
    // Adds a symbol with a plain card at the end of category `c`.
    QString addSymbol(int c, const QString &words, const QString &label = {});
    QString setWords(int c, int s, const QString &words);
    QString setLabel(int c, int s, const QString &label);
    // `png`: a picture already decoded within the import's limits, as PNG.
    QString setPicture(int c, int s, QByteArray png);
    QString clearPicture(int c, int s);
    QString removeSymbol(int c, int s);
    QString moveSymbol(int c, int from, int to);
    // To the end of category `to`.
    QString moveSymbolTo(int c, int s, int to);

    [[nodiscard]] bool canUndo() const { return !_undo.isEmpty(); }
    // Goes back one change; the description of the change undone, empty when there was none.
    QString undo();
    // What Undo would take back ("Rename category"), empty when nothing.
    [[nodiscard]] QString undoText() const { return _undo.isEmpty() ? QString() : _undo.last().what; }
    // Changed since it was opened or saved.
    [[nodiscard]] bool isDirty() const { return _dirty; }

    // The catalogue the app reads, with the pictures' ids as `ids` gives them (one per symbol, in
    // order); `ids` empty: the symbols' own.
    [[nodiscard]] QByteArray catalogueJson(const QList<QStringList> &ids = {}) const;

private:
    [[nodiscard]] QString _checkName(const QString &name, int except) const;
    [[nodiscard]] QString _checkText(const QString &text, const QString &what, bool required) const;
    [[nodiscard]] bool _has(int c) const { return c >= 0 && c < _categories.size(); }
    [[nodiscard]] bool _has(int c, int s) const
    {
        return _has(c) && s >= 0 && s < _categories.at(c).symbols.size();
    }
    void _step(const QString &what);

    struct Step
    {
        QString what;
        QList<Category> before;
        bool dirty;
    };

    QString _name;
    QString _language;
    VocabularyRecord _record;
    QList<Category> _categories;
    QString _pictures;
    QString _revision;
    int _maxTextChars = 300;
    QList<Step> _undo;
    bool _dirty = false;
};

} // namespace orvanel
