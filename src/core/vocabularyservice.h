#pragma once

#include <QList>
#include <QString>

namespace orvanel {

// What the set-up window does with personal vocabularies: the store, the importer and the
// exporter behind one face, so the window needs no zip library (and tests can give it a store in
// a temporary folder).
class VocabularyService
{
public:
    struct Listing
    {
        QString name;
        QString description; // source, language, size: one line
    };
    struct Outcome
    {
        bool ok = false;
        QString name; // of the vocabulary made, removed or written
        QString text; // the report, or why nothing changed (one line first)
    };

    virtual ~VocabularyService() = default;
    [[nodiscard]] virtual QList<Listing> list() const = 0;
    // `language` "english" or "tamil"; empty: the boards'.
    [[nodiscard]] virtual Outcome importFile(const QString &file, const QString &language) = 0;
    [[nodiscard]] virtual Outcome remove(const QString &name) = 0;
    // `name` empty or "builtin": the app's own vocabulary for `language`.
    [[nodiscard]] virtual Outcome exportFile(const QString &name, const QString &language, const QString &file) = 0;
};

} // namespace orvanel
