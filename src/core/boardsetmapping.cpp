/*
 * Turns the boards of a set into categories of symbols and, later, hands out the pictures embedded
 * in those boards. The mapping finds the root board, then works through a board list that grows as
 * buttons link to further boards, and last walks those links from the home board to put the
 * categories in order. Finding the root comes first because it also settles the folder and the id
 * tables through which later paths are looked up. Pictures are only located during the mapping;
 * the bytes of an embedded one are fetched by reading its board again, so that the mapping need
 * not hold them for every board.
 */
#include "boardsetmapping.h"

#include "boardfiles.h"
#include "boundedjson.h"
#include "catalogue.h"
#include "zipentryname.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <deque>
#include <utility>

namespace orvanel {

namespace {

// Matched against the last part of a name ignoring case; its length also serves to cut the
// manifest's folder out of its path.
const QString kManifest = QStringLiteral("manifest.json");

// Anything but "tamil" gives "en", so an unknown language name reads the English strings.
QString codeOf(const QString &language)
{
    return language == QLatin1String("tamil") ? QStringLiteral("ta") : QStringLiteral("en");
}

// "en_US", "en-us" and "EN" all give "en".
QString languagePart(const QString &locale)
{
    return locale.section(u'_', 0, 0).section(u'-', 0, 0).trimmed().toLower();
}

bool isBoardName(const QString &name)
{
    return name.endsWith(QLatin1String(".obf"), Qt::CaseInsensitive);
}

// Nothing when the file cannot be read or parsed, with the reason in `why`; on success `why` is
// not cleared here, so look at the result and not at the text.
std::optional<QJsonObject> readBoard(BoardFiles &files, const QString &path, const ImportLimits &limits, QString &why)
{
    const auto bytes = files.read(path, limits.maxJsonBytes, why);
    if (!bytes)
        return std::nullopt;
    BoundedJson json = BoundedJson::parse(*bytes, limits.maxJsonBytes, limits.maxJsonDepth);
    if (!json.ok()) {
        why = json.error;
        return std::nullopt;
    }
    // The object is a member of a local, which a plain return would copy; the move hands over the
    // parsed document.
    return std::move(json.object);
}

// The images of a board by id, the first of each id.
QHash<QString, qsizetype> imagesById(const QJsonArray &images)
{
    QHash<QString, qsizetype> byId;
    byId.reserve(images.size());
    // The value kept is the place in the array, so callers can go straight to images.at(). An
    // entry that is not an object still goes through, under the text form of a missing id.
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QString id = catalogue::textForm(images.at(i).toObject().value(QStringLiteral("id")));
        if (!byId.contains(id))
            byId.insert(id, i);
    }
    return byId;
}

// One board as read: what it says and where it leads.
struct Board
{
    QString path;
    QString name; // its own, simplified
    QList<MappedSymbol> symbols;
    QList<std::pair<int, QString>> links; // board index, label of the button
    bool read = false;
};

// The state of one mapping, good for a single run(): the board list, the counters and the folder
// build up in the members and are not reset. A board is known everywhere by its index in _boards,
// so boards are only appended, not removed or reordered. It keeps references to what it is given,
// which must outlive it.
class Mapper
{
public:
    Mapper(BoardFiles &files, const ImportLimits &limits, ImportReport &report, const ImportControl &control)
        : _files(files), _limits(limits), _report(report), _control(control)
    {
        // Where two names differ only in case, the later one replaces the earlier in _folded; both
        // can still be found by their exact spelling through _names.
        for (const QString &name : files.names()) {
            _names.insert(name);
            _folded.insert(name.toCaseFolded(), name);
        }
    }

    // With an empty `language` the root board's locale decides, and English stands in for a locale
    // that is neither English nor Tamil. A failure comes back as a non-empty `error` in the
    // result, whose other fields may then be partly filled.
    MappedVocabulary run(const QString &language)
    {
        MappedVocabulary out;
        QStringList order; // the manifest's boards, in its order
        const QString root = _findRoot(order, out.error);
        if (!out.error.isEmpty())
            return out;
        QString why;
        // The root is read ahead of the list because language, licence and author come from it;
        // the loop below takes this same object for index 0 and does not read it twice.
        std::optional<QJsonObject> rootBoard = readBoard(_files, root, _limits, why);
        if (!rootBoard) {
            out.error = QStringLiteral("the root board %1 cannot be read: %2").arg(root, why);
            return out;
        }
        // Kept in the vocabulary's record and shown on the about page: names, not documents.
        out.locale = rootBoard->value(QStringLiteral("locale")).toString().left(_limits.maxTextChars);
        out.language = language.isEmpty() ? languageOfLocale(out.locale) : language;
        if (out.language.isEmpty())
            out.language = QStringLiteral("english");
        // Set before the first _map(), which picks the boards' translations by this code.
        _code = codeOf(out.language);
        const QJsonObject licence = rootBoard->value(QStringLiteral("license")).toObject();
        out.licence = licence.value(QStringLiteral("type")).toString().left(_limits.maxTextChars).trimmed();
        out.author = licence.value(QStringLiteral("author_name")).toString().left(_limits.maxTextChars).trimmed();

        // Every board, each once: the root, the manifest's, the archive's, then those only links name.
        _add(root);
        // The root was added first and so has index 0, which the loop below and _home() count on.
        // A board the manifest lists but the set does not hold is passed over here.
        for (const QString &written : order) {
            if (const auto path = _setPath(written))
                _add(*path);
        }
        for (const QString &name : _files.names()) {
            if (isBoardName(name))
                _add(name);
        }
        // The size is asked for anew each turn: _map() appends the boards that only links name,
        // and they are read in this same loop.
        for (qsizetype i = 0; i < _boards.size(); ++i) {
            if (_control.stopped()) {
                out.error = QStringLiteral("cancelled");
                return out;
            }
            _control.report(int(i), 0);
            // One board held at a time, the root's too once it is mapped.
            std::optional<QJsonObject> board =
                i == 0 ? std::exchange(rootBoard, std::nullopt) : readBoard(_files, _boards[i].path, _limits, why);
            // An unreadable board keeps its place, so the indices in other boards' links stay
            // right. With no symbols and no links it gives no category.
            if (!board) {
                _report.note(QStringLiteral("Board %1 cannot be read (%2); its buttons are left out")
                                 .arg(_boards[i].path, why));
                continue;
            }
            ++_report.boardsRead;
            _map(*board, int(i));
            // Checked after each board, so the sum can pass the limit by what one board holds. Too
            // much text fails the whole import instead of cutting it short.
            if (_textChars > _limits.maxCatalogueBytes) {
                out.error = QStringLiteral("the boards hold more than %1 characters of words and labels, more than the "
                                           "app's catalogue can take")
                                .arg(_limits.maxCatalogueBytes);
                return out;
            }
        }

        // Only now are all links known, and no board is added from here on, so `placed` can have a
        // fixed size.
        const int home = _home();
        QList<bool> placed(_boards.size(), false);
        QSet<QString> names;
        // Makes a category of a board and answers whether it did; a board without symbols gives
        // none. It moves the symbols out, so a board may be taken only once, which `placed`
        // ensures. The label of the link that led to the board goes before the board's own name.
        const auto take = [&](int index, const QString &label) {
            Board &board = _boards[index];
            if (board.symbols.isEmpty())
                return false;
            QString name = label.isEmpty() ? board.name : label;
            // The last resort is the file name up to its first dot: "boards/food.v2.obf" gives
            // "food".
            if (name.isEmpty())
                name = board.path.section(u'/', -1).section(u'.', 0, 0);
            name = name.left(_limits.maxTextChars);
            // The boards look a category up by its name, first match wins: names must differ.
            QString unique = name;
            // A second "Food" becomes "Food (2)", a third "Food (3)". The name is shortened to
            // make room for the number: with a limit of 10 characters, a second "Vegetables"
            // becomes "Vegeta (2)".
            for (int n = 2; names.contains(unique); ++n) {
                const QString suffix = QStringLiteral(" (%1)").arg(n);
                unique = name.left(_limits.maxTextChars - suffix.size()) + suffix;
            }
            names.insert(unique);
            // Counted before the next line moves the symbols away.
            _report.symbols += int(board.symbols.size());
            out.categories.append({unique, std::move(board.symbols)});
            return true;
        };
        // Breadth first, so categories come in order of their distance from the home board, and
        // within a board in the order of its links. The home board has no link label and goes by
        // its own name.
        std::deque<std::pair<int, QString>> queue{{home, {}}};
        placed[home] = true;
        while (!queue.empty()) {
            // A copy, since pop_front() destroys the entry.
            const auto [index, label] = queue.front();
            queue.pop_front();
            // The answer does not matter here: a board that only holds links gives no category,
            // but its links are still followed.
            take(index, label);
            for (const auto &[target, linkLabel] : _boards[index].links) {
                if (!placed[target]) {
                    // Marked when queued, not when taken, so a board linked from two others is
                    // queued once, under the label met first.
                    placed[target] = true;
                    queue.emplace_back(target, linkLabel);
                }
            }
        }
        int unlinked = 0;
        // What the links did not reach follows in list order. Only boards that gave a category are
        // counted for the note.
        for (qsizetype i = 0; i < _boards.size(); ++i) {
            if (!placed[i] && take(int(i), {}))
                ++unlinked;
        }
        if (unlinked > 0)
            _report.note(unlinked == 1
                             ? QStringLiteral("1 board is not linked from the home board %1; it follows as a category of "
                                              "its own")
                                   .arg(_boards[home].path)
                             : QStringLiteral("%1 boards are not linked from the home board %2; each follows as a "
                                              "category of its own")
                                   .arg(unlinked)
                                   .arg(_boards[home].path));
        _report.categories = int(out.categories.size());
        if (out.categories.isEmpty())
            out.error = QStringLiteral("no board in the file has a button that speaks");
        return out;
    }

private:
    // The board index of `path`, added at the end when new; -1 past the limit.
    int _add(const QString &path)
    {
        // A board already listed gives its index even when the limit has been reached.
        if (const auto it = _index.constFind(path); it != _index.cend())
            return *it;
        if (_boards.size() >= _limits.maxBoards) {
            if (!_boardsLeftOut) {
                _boardsLeftOut = true;
                _report.note(QStringLiteral("More than %1 boards in the set; the rest are left out").arg(_limits.maxBoards));
            }
            return -1;
        }
        // The index goes in before the append, while the size is still the new board's index. The
        // append may move the whole list in memory, so no reference to a board may be held across
        // a call of _add().
        _index.insert(path, int(_boards.size()));
        _boards.append({path, {}, {}, {}, false});
        return int(_boards.size() - 1);
    }

    // The board the categories start from: the root, unless it reaches less than half of what
    // another board reaches (a message bar or dashboard named as root, the home page elsewhere).
    int _home()
    {
        // Counts the boards that can be reached from one board, itself included. Each is marked
        // when pushed, so circles of links end and no board counts twice.
        const auto reach = [this](int from) {
            QList<bool> seen(_boards.size(), false);
            QList<int> stack{from};
            seen[from] = true;
            int count = 0;
            while (!stack.isEmpty()) {
                const int at = stack.takeLast();
                ++count;
                for (const auto &link : _boards[at].links) {
                    if (!seen[link.first]) {
                        seen[link.first] = true;
                        stack.append(link.first);
                    }
                }
            }
            return count;
        };
        const int fromRoot = reach(0);
        // Nothing can reach more than all boards, so the walk from every other board is spared.
        if (fromRoot == _boards.size())
            return 0;
        int best = 0, bestReach = fromRoot;
        qsizetype bestLinks = _boards[0].links.size();
        for (int i = 1; i < _boards.size(); ++i) {
            if (_control.stopped())
                return 0;
            const int r = reach(i);
            // Among boards reaching as many, the one linking to the most: the home page, not a
            // page whose "home" button leads there.
            if (r > bestReach || (r == bestReach && _boards[i].links.size() > bestLinks)) {
                best = i;
                bestReach = r;
                bestLinks = _boards[i].links.size();
            }
        }
        // Doubling avoids a rounded half. With a best reach of 7, a root reaching 4 stays home (8
        // >= 7), while one reaching 3 gives way (6 < 7).
        if (fromRoot * 2 >= bestReach)
            return 0;
        _report.note(QStringLiteral("The root board %1 reaches %2 of the %3 boards; %4, which reaches %5, is taken as the home board")
                         .arg(_boards[0].path)
                         .arg(fromRoot)
                         .arg(_boards.size())
                         .arg(_boards[best].path)
                         .arg(bestReach));
        return best;
    }

    // A name as the set's files spell it: exact, else the one file that matches ignoring case.
    std::optional<QString> _inSet(const QString &path) const
    {
        // The exact spelling goes first, so that two files differing only in case are told apart.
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
        // The written path is checked by itself before the folder goes in front: with the folder
        // "set/", "boards/a.obf" is looked up as "set/boards/a.obf". Nothing comes back when the
        // path is refused or no such file is in the set.
        const auto safe = zipentry::safePath(written.trimmed());
        if (!safe)
            return std::nullopt;
        return _inSet(_base + *safe);
    }

    // Gives the root's path in the set's spelling, or an empty one with `error` set. On the way it
    // fills `order`, _base and the manifest's id tables, so it must run before any other path is
    // looked up.
    QString _findRoot(QStringList &order, QString &error)
    {
        QString manifest;
        // A QSet has no fixed order, so the choice rests on the names alone: the fewest slashes,
        // then the first by name. "set/manifest.json" goes before "a/b/manifest.json".
        for (const QString &name : _names) {
            if (name.section(u'/', -1).compare(kManifest, Qt::CaseInsensitive) != 0)
                continue;
            if (manifest.isEmpty() || name.count(u'/') < manifest.count(u'/') ||
                (name.count(u'/') == manifest.count(u'/') && name < manifest))
                manifest = name;
        }
        if (!manifest.isEmpty()) {
            // "set/manifest.json" leaves "set/", and a manifest at the top leaves an empty folder.
            _base = manifest.left(manifest.size() - kManifest.size());
            QString why;
            const auto bytes = _files.read(manifest, _limits.maxJsonBytes, why);
            // A failed read is dressed as a failed parse, so that one test below reports both.
            const BoundedJson json = bytes ? BoundedJson::parse(*bytes, _limits.maxJsonBytes, _limits.maxJsonDepth)
                                           : BoundedJson{{}, why};
            if (!json.ok()) {
                error = QStringLiteral("%1 cannot be read: %2").arg(manifest, json.error);
                return {};
            }
            const QJsonObject paths = json.object.value(QStringLiteral("paths")).toObject();
            _boardsById = paths.value(QStringLiteral("boards")).toObject();
            _imagesById = paths.value(QStringLiteral("images")).toObject();
            // QJsonObject sorts its keys, so the order in which the manifest lists its boards has
            // to come from the bytes.
            for (const QString &id : BoundedJson::keysInOrder(*bytes, {QStringLiteral("paths"), QStringLiteral("boards")}))
                order.append(_boardsById.value(id).toString());
            const QString written = json.object.value(QStringLiteral("root")).toString();
            // A root that is named but not in the set ends the import; no other board is tried in
            // its place.
            if (const auto root = _setPath(written))
                return *root;
            error = QStringLiteral("%1 names the root board \"%2\", which is not in the file")
                        .arg(manifest, written.left(200));
            return {};
        }
        // No manifest: the only board, or the top-most one (first by name among equals).
        QString root;
        for (const QString &name : _names) {
            if (!isBoardName(name))
                continue;
            if (root.isEmpty() || name.count(u'/') < root.count(u'/') ||
                (name.count(u'/') == root.count(u'/') && name < root))
                root = name;
        }
        // For a root at the top lastIndexOf() gives -1, so that the folder is empty;
        // "set/home.obf" gives "set/".
        if (root.isEmpty())
            error = QStringLiteral("there is no board (.obf) and no manifest.json in the file");
        else
            _base = root.left(root.lastIndexOf(u'/') + 1);
        return root;
    }

    // The board's buttons in grid order (rows, then columns), then those outside the grid.
    QList<QJsonObject> _ordered(const QJsonObject &board, const QString &path)
    {
        const QJsonValue buttonsValue = board.value(QStringLiteral("buttons"));
        if (!buttonsValue.isArray()) {
            // A board without "buttons" passes silently; only a value of the wrong type is worth a
            // note.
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
        // With buttons 1, 2, 3 and the grid [[2, null], [1, 2]] the result is 2, 1, 3: the empty
        // cell and the repeated 2 are passed over, and 3, which is outside the grid, comes last. A
        // cell naming an unknown id is ignored too.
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
        out.reserve(order.size());
        for (const qsizetype i : order) {
            if (!buttons.at(i).isObject()) {
                _report.skip(QStringLiteral("not a button object"));
                continue;
            }
            out.append(buttons.at(i).toObject());
        }
        return out;
    }

    // The board's text in the chosen language, from its "strings": the first locale of the
    // language that translates a text wins.
    QHash<QString, QString> _translations(const QJsonObject &board) const
    {
        QHash<QString, QString> out;
        const QJsonObject strings = board.value(QStringLiteral("strings")).toObject();
        // The keys come sorted, not as the file wrote them: "en" goes before "en-GB", and that
        // before "en_US".
        for (auto locale = strings.begin(); locale != strings.end(); ++locale) {
            if (languagePart(locale.key()) != _code)
                continue;
            const QJsonObject texts = locale.value().toObject();
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                // A blank translation is passed over, so a later locale can still give one, and
                // failing that the button keeps its own text.
                if (it.value().isString() && !out.contains(it.key()) && !it.value().toString().trimmed().isEmpty())
                    out.insert(it.key(), it.value().toString());
            }
        }
        return out;
    }

    // The link's path goes first; when it is absent or not in the set, its id is looked up in the
    // manifest's boards. Nothing means the link leads to no file of the set, and _map() then keeps
    // the button as a symbol.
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

    // Says where a picture is to be found, or why there is none; it reads no picture. For embedded
    // data it names the board and the image id, which EmbeddedPictures::uri() later resolves.
    PictureSource _picture(const QString &boardPath, const QJsonObject &image, const QString &id) const
    {
        // The format's order: data, then path, then url and symbol, which are never fetched.
        const QJsonValue data = image.value(QStringLiteral("data"));
        // Data that is not a data URI does not end the search; the paths are tried next.
        if (data.isString() && data.toString().startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return {PictureSource::Kind::Data, boardPath, id, {}};
        QString path = image.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            path = _imagesById.value(id).toString();
        if (!path.isEmpty()) {
            if (const auto inSet = _setPath(path))
                return {PictureSource::Kind::File, *inSet, {}, {}};
        }
        // Tested before the missing path, so an image with both a lost file and a web address is
        // reported as being on the web.
        if (image.value(QStringLiteral("url")).isString() || image.value(QStringLiteral("symbol")).isObject())
            return {PictureSource::Kind::None, {}, {}, QStringLiteral("only on the web (not fetched)")};
        if (!path.isEmpty())
            return {PictureSource::Kind::None, {}, {}, QStringLiteral("missing from the file")};
        if (image.isEmpty())
            return {PictureSource::Kind::None, {}, {}, QStringLiteral("not listed in its board")};
        return {PictureSource::Kind::None, {}, {}, QStringLiteral("with no source")};
    }

    // Text longer than a button may have: one line naming the button.
    bool _tooLong(const QString &text, const QString &path, const QJsonObject &button)
    {
        if (text.size() <= _limits.maxTextChars)
            return false;
        _report.note(QStringLiteral("Board %1: button %2 (\"%3...\") has %4 characters of text, more than %5; left out")
                         .arg(path, catalogue::textForm(button.value(QStringLiteral("id"))).left(40),
                              text.left(40).simplified())
                         .arg(text.size())
                         .arg(_limits.maxTextChars));
        _report.skip(QStringLiteral("with too much text"));
        return true;
    }

    void _map(const QJsonObject &json, int index)
    {
        // A copy, as _add() below may move the boards in memory; for the same reason the board is
        // reached by index each time.
        const QString path = _boards[index].path;
        _boards[index].read = true;
        _boards[index].name = json.value(QStringLiteral("name")).toString().left(_limits.maxTextChars).simplified();
        const QHash<QString, QString> strings = _translations(json);
        // The text itself is the key into "strings"; without a translation it stays as it is.
        const auto translated = [&strings](const QString &text) { return strings.value(text, text); };
        const QJsonArray images = json.value(QStringLiteral("images")).toArray();
        const QHash<QString, qsizetype> byId = imagesById(images);
        QHash<QString, PictureSource> pictures; // by image id, each resolved once
        QList<MappedSymbol> symbols;
        QSet<int> linked;
        for (const QJsonObject &button : _ordered(json, path)) {
            // Counted over all boards, hidden buttons and links included. The note is written
            // once, at the first button too many, while each one left out is counted as skipped.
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
            // Trimmed first to match the key of a translation, and again because the translation
            // may have blanks of its own.
            const QString label = translated(button.value(QStringLiteral("label")).toString().trimmed()).trimmed();
            const QJsonValue loadBoard = button.value(QStringLiteral("load_board"));
            if (loadBoard.isObject()) {
                if (const auto target = _linkTarget(loadBoard.toObject())) {
                    const int to = _add(*target);
                    // A link past the board limit, to the board itself or to one already linked is
                    // dropped, and its button still gives no symbol. Of several links to one board
                    // the first in grid order gives the label.
                    if (to >= 0 && to != index && !linked.contains(to)) {
                        linked.insert(to);
                        _boards[index].links.append({to, label.left(_limits.maxTextChars).simplified()});
                    }
                    continue; // a link opens its board; it has no words of its own
                }
                _report.note(QStringLiteral("Board %1: \"%2\" links outside the file (not followed); kept as a symbol")
                                 .arg(path, label.left(80)));
            }
            const QString vocalization =
                translated(button.value(QStringLiteral("vocalization")).toString().trimmed()).trimmed();
            const bool action = button.value(QStringLiteral("action")).isString() ||
                                !button.value(QStringLiteral("actions")).toArray().isEmpty();
            // A button with an action stays only if it has a vocalization to speak; its label
            // alone is not enough.
            if (action && vocalization.isEmpty()) {
                _report.skip(QStringLiteral("actions"));
                continue;
            }
            if (_tooLong(label, path, button) || _tooLong(vocalization, path, button))
                continue;
            // The vocalization is what is spoken; the label stands in when there is none. Below,
            // the words stand in for a missing label in the same way.
            const QString words = vocalization.isEmpty() ? label : vocalization;
            if (words.isEmpty()) {
                _report.skip(QStringLiteral("without words"));
                continue;
            }
            PictureSource picture{PictureSource::Kind::None, {}, {}, QStringLiteral("no picture")};
            const QJsonValue imageId = button.value(QStringLiteral("image_id"));
            if (const QString id = catalogue::textForm(imageId); !imageId.isUndefined() && !imageId.isNull() && !id.isEmpty()) {
                auto known = pictures.constFind(id);
                if (known == pictures.cend()) {
                    // An id the board does not list still goes to _picture(), with an empty
                    // object, since the manifest may give a path for it.
                    const auto at = byId.constFind(id);
                    known = pictures.insert(id, _picture(path, at == byId.cend() ? QJsonObject() : images.at(*at).toObject(), id));
                }
                picture = *known;
            }
            // What all symbols hold stays within what the catalogue could: words take at least a
            // byte a character there.
            _textChars += words.size() + (vocalization.isEmpty() || label.isEmpty() ? 0 : label.size());
            symbols.append({words, label.isEmpty() ? words : label, picture});
        }
        _boards[index].symbols = std::move(symbols);
    }

    BoardFiles &_files;
    const ImportLimits &_limits;
    ImportReport &_report;
    const ImportControl &_control;
    QSet<QString> _names;
    QHash<QString, QString> _folded;
    QString _base; // the manifest's folder, "" or ending in "/"
    QJsonObject _boardsById;
    QJsonObject _imagesById;
    QString _code = QStringLiteral("en");
    QList<Board> _boards;
    // Paths are in the set's own spelling, as _inSet() gives them, so a file linked as "A.obf" and
    // "a.obf" has one entry.
    QHash<QString, int> _index; // board path -> index in _boards
    bool _boardsLeftOut = false;
    int _buttons = 0;
    qint64 _textChars = 0;
};

} // namespace

// "en_GB" gives "english" and "ta-IN" "tamil"; any other language gives an empty string, which
// leaves the choice to the caller.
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
                             ImportReport &report, const ImportControl &control)
{
    return Mapper(files, limits, report, control).run(language);
}

// Keeps the images of the last board asked for, so pictures asked for board by board cost one read
// each board, while jumping between boards reads them anew. `source` must be of the Data kind,
// whose value is a board's path.
std::optional<QString> EmbeddedPictures::uri(const PictureSource &source, QString &why)
{
    if (source.value != _board) {
        _board = source.value;
        // Emptied before the read, so that after a failure no image of the former board can be
        // given out under the new one. The error is kept, and further pictures of that board fail
        // without another read.
        _images = {};
        _byId.clear();
        _boardError.clear();
        if (const auto board = readBoard(_files, _board, _limits, _boardError)) {
            _images = board->value(QStringLiteral("images")).toArray();
            _byId = imagesById(_images);
        }
    }
    if (!_boardError.isEmpty()) {
        why = QStringLiteral("in board %1, which cannot be read again (%2)").arg(_board, _boardError);
        return std::nullopt;
    }
    // Uses the same rule as the mapping, the first image of each id, so it finds the image that
    // was chosen there. An id not found gives a null value, which the test below catches.
    const auto at = _byId.constFind(source.id);
    const QJsonValue data =
        at == _byId.cend() ? QJsonValue() : _images.at(*at).toObject().value(QStringLiteral("data"));
    if (!data.isString()) {
        why = QStringLiteral("not in its board");
        return std::nullopt;
    }
    // The whole URI with its "data:" prefix; nothing has been decoded yet.
    return data.toString();
}

} // namespace orvanel
