#include "boardsetmapping.h"

#include "boardfiles.h"
#include "boundedjson.h"
#include "catalogue.h"
#include "zipentryname.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <deque>

namespace orvanel {

namespace {

const QString kManifest = QStringLiteral("manifest.json");

QString codeOf(const QString &language)
{
    return language == QLatin1String("tamil") ? QStringLiteral("ta") : QStringLiteral("en");
}

// "en_US", "en-us" and "EN" all give "en".
QString languagePart(const QString &locale)
{
    return locale.section(u'_', 0, 0).section(u'-', 0, 0).trimmed().toLower();
}

struct Link
{
    QString path;
    QString label; // of the button that first linked here
};

class Mapper
{
public:
    Mapper(BoardFiles &files, const ImportLimits &limits, ImportReport &report)
        : _files(files), _limits(limits), _report(report)
    {
        for (const QString &name : files.names()) {
            _names.insert(name);
            _folded.insert(name.toCaseFolded(), name);
        }
    }

    MappedVocabulary run(const QString &language)
    {
        MappedVocabulary out;
        const QString root = _findRoot(out.error);
        if (!out.error.isEmpty())
            return out;
        QString why;
        const std::optional<QJsonObject> rootBoard = _readBoard(root, why);
        if (!rootBoard) {
            out.error = QStringLiteral("the root board %1 cannot be read: %2").arg(root, why);
            return out;
        }
        out.locale = rootBoard->value(QStringLiteral("locale")).toString();
        out.language = language.isEmpty() ? languageOfLocale(out.locale) : language;
        if (out.language.isEmpty())
            out.language = QStringLiteral("english");
        _code = codeOf(out.language);
        const QJsonObject licence = rootBoard->value(QStringLiteral("license")).toObject();
        out.licence = licence.value(QStringLiteral("type")).toString().trimmed();
        out.author = licence.value(QStringLiteral("author_name")).toString().trimmed();

        std::deque<Link> queue{{root, {}}};
        _seen.insert(root);
        QSet<QString> names;
        bool first = true;
        while (!queue.empty()) {
            const Link link = queue.front();
            queue.pop_front();
            std::optional<QJsonObject> board = first ? rootBoard : _readBoard(link.path, why);
            first = false;
            if (!board) {
                _report.note(QStringLiteral("Board %1 cannot be read (%2); its buttons are left out").arg(link.path, why));
                continue;
            }
            ++_report.boardsRead;
            MappedCategory category;
            category.symbols = _symbolsOf(*board, link.path, queue);
            if (category.symbols.isEmpty())
                continue;
            QString name = link.label;
            if (name.isEmpty())
                name = board->value(QStringLiteral("name")).toString().simplified();
            if (name.isEmpty())
                name = link.path.section(u'/', -1).section(u'.', 0, 0);
            // The boards look a category up by its name, first match wins: names must differ.
            QString unique = name;
            for (int n = 2; names.contains(unique); ++n)
                unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
            names.insert(unique);
            category.name = unique;
            _report.symbols += int(category.symbols.size());
            out.categories.append(std::move(category));
        }
        int unreached = 0;
        for (const QString &name : _names) {
            if (name.endsWith(QLatin1String(".obf"), Qt::CaseInsensitive) && !_seen.contains(name))
                ++unreached;
        }
        if (unreached > 0)
            _report.note(QStringLiteral("%1 boards in the file are not linked from the root board and are left out")
                             .arg(unreached));
        _report.categories = int(out.categories.size());
        if (out.categories.isEmpty())
            out.error = QStringLiteral("no board in the file has a button that speaks");
        return out;
    }

private:
    // A name as the set's files spell it: exact, else the one file that matches ignoring case.
    std::optional<QString> _inSet(const QString &path) const
    {
        if (_names.contains(path))
            return path;
        const auto it = _folded.constFind(path.toCaseFolded());
        if (it != _folded.cend())
            return it.value();
        return std::nullopt;
    }

    // A path written in the set, relative to the manifest's folder.
    std::optional<QString> _setPath(const QString &written) const
    {
        const auto safe = zipentry::safePath(written.trimmed());
        if (!safe)
            return std::nullopt;
        return _inSet(_base + *safe);
    }

    QString _findRoot(QString &error)
    {
        QString manifest;
        for (const QString &name : _names) {
            if (name.section(u'/', -1).compare(kManifest, Qt::CaseInsensitive) != 0)
                continue;
            if (manifest.isEmpty() || name.count(u'/') < manifest.count(u'/') ||
                (name.count(u'/') == manifest.count(u'/') && name < manifest))
                manifest = name;
        }
        if (!manifest.isEmpty()) {
            _base = manifest.left(manifest.size() - kManifest.size());
            QString why;
            const auto bytes = _files.read(manifest, _limits.maxJsonBytes, why);
            const BoundedJson json = bytes ? BoundedJson::parse(*bytes, _limits.maxJsonBytes, _limits.maxJsonDepth)
                                           : BoundedJson{{}, why};
            if (!json.ok()) {
                error = QStringLiteral("%1 cannot be read: %2").arg(manifest, json.error);
                return {};
            }
            const QJsonObject paths = json.object.value(QStringLiteral("paths")).toObject();
            _boardsById = paths.value(QStringLiteral("boards")).toObject();
            _imagesById = paths.value(QStringLiteral("images")).toObject();
            const QString written = json.object.value(QStringLiteral("root")).toString();
            if (const auto root = _setPath(written))
                return *root;
            error = QStringLiteral("%1 names the root board \"%2\", which is not in the file")
                        .arg(manifest, written.left(200));
            return {};
        }
        // No manifest: the only board, or the top-most one (first by name among equals).
        QString root;
        for (const QString &name : _names) {
            if (!name.endsWith(QLatin1String(".obf"), Qt::CaseInsensitive))
                continue;
            if (root.isEmpty() || name.count(u'/') < root.count(u'/') ||
                (name.count(u'/') == root.count(u'/') && name < root))
                root = name;
        }
        if (root.isEmpty())
            error = QStringLiteral("there is no board (.obf) and no manifest.json in the file");
        else
            _base = root.left(root.lastIndexOf(u'/') + 1);
        return root;
    }

    std::optional<QJsonObject> _readBoard(const QString &path, QString &why)
    {
        const auto bytes = _files.read(path, _limits.maxJsonBytes, why);
        if (!bytes)
            return std::nullopt;
        BoundedJson json = BoundedJson::parse(*bytes, _limits.maxJsonBytes, _limits.maxJsonDepth);
        if (!json.ok()) {
            why = json.error;
            return std::nullopt;
        }
        return json.object;
    }

    // The board's buttons in grid order (rows, then columns), then those outside the grid.
    QList<QJsonObject> _ordered(const QJsonObject &board, const QString &path)
    {
        const QJsonValue buttonsValue = board.value(QStringLiteral("buttons"));
        if (!buttonsValue.isArray()) {
            if (!buttonsValue.isUndefined())
                _report.note(QStringLiteral("Board %1: \"buttons\" is not a list").arg(path));
            return {};
        }
        const QJsonArray buttons = buttonsValue.toArray();
        QHash<QString, qsizetype> byId;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QString id = catalogue::textForm(buttons.at(i).toObject().value(QStringLiteral("id")));
            if (!byId.contains(id))
                byId.insert(id, i);
        }
        QList<qsizetype> order;
        QSet<qsizetype> placed;
        for (const QJsonValue row : board.value(QStringLiteral("grid")).toObject().value(QStringLiteral("order")).toArray()) {
            for (const QJsonValue cell : row.toArray()) {
                if (cell.isNull() || cell.isUndefined())
                    continue;
                const auto it = byId.constFind(catalogue::textForm(cell));
                if (it != byId.cend() && !placed.contains(*it)) {
                    placed.insert(*it);
                    order.append(*it);
                }
            }
        }
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (!placed.contains(i))
                order.append(i);
        }
        QList<QJsonObject> out;
        for (const qsizetype i : order) {
            if (!buttons.at(i).isObject()) {
                _report.skip(QStringLiteral("not a button object"));
                continue;
            }
            out.append(buttons.at(i).toObject());
        }
        return out;
    }

    // The board's text in the chosen language, where its "strings" give one.
    QString _translated(const QJsonObject &strings, const QString &text) const
    {
        for (auto it = strings.begin(); it != strings.end(); ++it) {
            if (languagePart(it.key()) != _code)
                continue;
            const QJsonValue t = it.value().toObject().value(text);
            if (t.isString() && !t.toString().trimmed().isEmpty())
                return t.toString();
        }
        return text;
    }

    std::optional<QString> _linkTarget(const QJsonObject &loadBoard) const
    {
        if (const QJsonValue path = loadBoard.value(QStringLiteral("path")); path.isString()) {
            if (const auto inSet = _setPath(path.toString()))
                return inSet;
        }
        const QJsonValue id = loadBoard.value(QStringLiteral("id"));
        if (!id.isUndefined() && !id.isNull()) {
            const QJsonValue path = _boardsById.value(catalogue::textForm(id));
            if (path.isString())
                return _setPath(path.toString());
        }
        return std::nullopt;
    }

    PictureSource _picture(const QJsonObject &board, const QJsonObject &button)
    {
        const QJsonValue imageId = button.value(QStringLiteral("image_id"));
        if (imageId.isUndefined() || imageId.isNull() || catalogue::textForm(imageId).isEmpty())
            return {PictureSource::Kind::None, {}, QStringLiteral("no picture")};
        const QString id = catalogue::textForm(imageId);
        QJsonObject image;
        for (const QJsonValue candidate : board.value(QStringLiteral("images")).toArray()) {
            if (catalogue::textForm(candidate.toObject().value(QStringLiteral("id"))) == id) {
                image = candidate.toObject();
                break;
            }
        }
        // The format's order: data, then path, then url and symbol, which are never fetched.
        const QJsonValue data = image.value(QStringLiteral("data"));
        if (data.isString() && data.toString().startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return {PictureSource::Kind::Data, data.toString(), {}};
        QString path = image.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            path = _imagesById.value(id).toString();
        if (!path.isEmpty()) {
            if (const auto inSet = _setPath(path))
                return {PictureSource::Kind::File, *inSet, {}};
        }
        if (image.value(QStringLiteral("url")).isString() || image.value(QStringLiteral("symbol")).isObject())
            return {PictureSource::Kind::None, {}, QStringLiteral("only on the web (not fetched)")};
        if (!path.isEmpty())
            return {PictureSource::Kind::None, {}, QStringLiteral("missing from the file")};
        if (image.isEmpty())
            return {PictureSource::Kind::None, {}, QStringLiteral("not listed in its board")};
        return {PictureSource::Kind::None, {}, QStringLiteral("with no source")};
    }

    QList<MappedSymbol> _symbolsOf(const QJsonObject &board, const QString &path, std::deque<Link> &queue)
    {
        const QJsonObject strings = board.value(QStringLiteral("strings")).toObject();
        QList<MappedSymbol> symbols;
        for (const QJsonObject &button : _ordered(board, path)) {
            if (++_buttons > _limits.maxButtons) {
                if (_buttons == _limits.maxButtons + 1)
                    _report.note(QStringLiteral("More than %1 buttons in the set; the rest are left out").arg(_limits.maxButtons));
                _report.skip(QStringLiteral("over the limit"));
                continue;
            }
            if (button.value(QStringLiteral("hidden")).toBool()) {
                _report.skip(QStringLiteral("hidden"));
                continue;
            }
            const QString label = _translated(strings, button.value(QStringLiteral("label")).toString().trimmed()).trimmed();
            const QString vocalization =
                _translated(strings, button.value(QStringLiteral("vocalization")).toString().trimmed()).trimmed();
            const QJsonValue loadBoard = button.value(QStringLiteral("load_board"));
            if (loadBoard.isObject()) {
                if (const auto target = _linkTarget(loadBoard.toObject())) {
                    if (!_seen.contains(*target)) {
                        if (int(_seen.size()) >= _limits.maxBoards) {
                            _report.note(QStringLiteral("More than %1 boards in the set; %2 is left out")
                                             .arg(_limits.maxBoards).arg(*target));
                        } else {
                            _seen.insert(*target);
                            queue.push_back({*target, label.simplified()});
                        }
                    }
                    continue; // a link opens its board; it has no words of its own
                }
                _report.note(QStringLiteral("Board %1: \"%2\" links outside the file (not followed); kept as a symbol")
                                 .arg(path, label.left(80)));
            }
            const bool action = button.value(QStringLiteral("action")).isString() ||
                                !button.value(QStringLiteral("actions")).toArray().isEmpty();
            if (action && vocalization.isEmpty()) {
                _report.skip(QStringLiteral("actions"));
                continue;
            }
            const QString words = vocalization.isEmpty() ? label : vocalization;
            if (words.isEmpty()) {
                _report.skip(QStringLiteral("without words"));
                continue;
            }
            symbols.append({words, label.isEmpty() ? words : label, _picture(board, button)});
        }
        return symbols;
    }

    BoardFiles &_files;
    const ImportLimits &_limits;
    ImportReport &_report;
    QSet<QString> _names;
    QHash<QString, QString> _folded;
    QString _base; // the manifest's folder, "" or ending in "/"
    QJsonObject _boardsById;
    QJsonObject _imagesById;
    QString _code = QStringLiteral("en");
    QSet<QString> _seen;
    int _buttons = 0;
};

} // namespace

QString languageOfLocale(const QString &locale)
{
    const QString part = languagePart(locale);
    if (part == QLatin1String("en"))
        return QStringLiteral("english");
    if (part == QLatin1String("ta"))
        return QStringLiteral("tamil");
    return {};
}

MappedVocabulary mapBoardSet(BoardFiles &files, const QString &language, const ImportLimits &limits,
                             ImportReport &report)
{
    return Mapper(files, limits, report).run(language);
}

} // namespace orvanel
