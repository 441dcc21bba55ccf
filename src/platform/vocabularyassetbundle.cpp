#include "vocabularyassetbundle.h"

#include "catalogue.h"
#include "console.h"
#include "fileassetbundle.h"
#include "preferences.h"
#include "setup.h"
#include "vocabularyrecord.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace orvanel {

namespace {
const QString symbolsPrefix = QStringLiteral("lib/assets/symbols/");

// Why the catalogue file `path` cannot make boards; nothing when it can.
std::optional<QString> unusableCatalogue(const QString &path)
{
    QFile file(path);
    if (file.size() > FileAssetBundle::TextSizeLimit)
        return QStringLiteral("its catalogue has %1 bytes, more than %2")
            .arg(file.size())
            .arg(FileAssetBundle::TextSizeLimit);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("its catalogue cannot be read: %1").arg(file.errorString());
    try {
        (void)catalogue::parseCategories(QString::fromUtf8(file.read(FileAssetBundle::TextSizeLimit)));
    } catch (const CatalogueError &e) {
        return QStringLiteral("its catalogue is broken: %1").arg(e.message());
    }
    return std::nullopt;
}
} // namespace

VocabularyAssetBundle::VocabularyAssetBundle(AssetBundle &builtin, QString vocabularies, const Setup &setup,
                                             const Preferences &preferences, Console &console)
    : _builtin(builtin), _root(std::move(vocabularies)), _setup(setup), _preferences(preferences),
      _console(console)
{
    // Any change in the store's folder (an import or a removal, from any process) is looked at; what
    // the watcher misses (a store folder made later, a system without notices) is caught when a
    // board asks.
    QObject::connect(&_watcher, &QFileSystemWatcher::directoryChanged, &_watcher,
                     [this] { lookForChanges(); });
    _watch();
}

void VocabularyAssetBundle::_watch()
{
    if (_watcher.directories().isEmpty() && QFileInfo(_root).isDir())
        _watcher.addPath(_root);
}

QString VocabularyAssetBundle::_stamp(const QString &name) const
{
    // A vocabulary put in place is a new folder holding a new catalogue, whatever it says.
    const QFileInfo folder(_root + u'/' + name);
    const QFileInfo catalogueInfo(folder.filePath() + u'/' + vocabulary::catalogueFile);
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(folder.birthTime().toMSecsSinceEpoch())
        .arg(folder.lastModified().toMSecsSinceEpoch())
        .arg(catalogueInfo.exists())
        .arg(catalogueInfo.lastModified().toMSecsSinceEpoch())
        .arg(catalogueInfo.size());
}

bool VocabularyAssetBundle::_changedSince(const QString &name) const
{
    const auto it = _stamps.find(name);
    return it != _stamps.end() && it->second != _stamp(name);
}

void VocabularyAssetBundle::_changed() const
{
    for (auto &open : _open)
        _retired.push_back(std::move(open.second));
    _open.clear();
    _stamps.clear();
    _reported.clear();
    ++_generation;
}

quint64 VocabularyAssetBundle::lookForChanges()
{
    _watch();
    for (const auto &open : _open) {
        if (_changedSince(open.first)) {
            _changed();
            break;
        }
    }
    return _generation;
}

VocabularyAssetBundle::~VocabularyAssetBundle() = default;

AssetBundle *VocabularyAssetBundle::_vocabulary(const QString &language) const
{
    const QString name = vocabularyFor(_setup, language);
    if (name.isEmpty())
        return nullptr;
    if (const auto it = _open.find(name); it != _open.end())
        return it->second.get();
    const QString folder = _root + u'/' + name;
    const QFileInfo catalogueInfo(folder + u'/' + vocabulary::catalogueFile);
    if (!vocabulary::isValidName(name) || !catalogueInfo.isFile()) {
        if (!_reported.contains(name)) {
            _reported.insert(name);
            _console.writeLine(
                QStringLiteral("Vocabulary \"%1\" chosen for %2 is not in %3; the built-in one is shown")
                    .arg(name, language, _root));
        }
        return nullptr;
    }
    // A catalogue that was checked and refused is not read again until it changes (an import
    // again, say).
    const QDateTime changed = catalogueInfo.lastModified();
    if (const auto refused = _refused.find(name); refused != _refused.end() && refused->second == changed)
        return nullptr;
    // Checked once before it is used: boards built from a broken catalogue would be empty, where
    // the built-in vocabulary gives the person words.
    if (const auto why = unusableCatalogue(catalogueInfo.filePath())) {
        _refused[name] = changed;
        _console.writeLine(
            QStringLiteral("Vocabulary \"%1\" chosen for %2 cannot be shown (%3); the built-in one is shown")
                .arg(name, language, *why));
        return nullptr;
    }
    _refused.erase(name);
    _stamps[name] = _stamp(name);
    // Pictures kept until now came from elsewhere (the built-in vocabulary, an older copy).
    ++_generation;
    return _open.emplace(name, std::make_unique<FileAssetBundle>(folder)).first->second.get();
}

VocabularyAssetBundle::Route VocabularyAssetBundle::_route(const QString &path) const
{
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("tamil")}) {
        if (path == catalogue::path(language)) {
            // A board is about to be made: it gets the vocabulary as it is now.
            if (_changedSince(vocabularyFor(_setup, language)))
                _changed();
            if (AssetBundle *own = _vocabulary(language))
                return {own, vocabulary::catalogueFile};
            return {&_builtin, path};
        }
        // The built-in vocabulary has no record, whatever the bundle holds.
        if (path == vocabulary::recordPath(language))
            return {_vocabulary(language), vocabulary::recordFile};
    }
    // Pictures are named alike in every language: they come from the vocabulary of the language
    // the boards show, which only changes while no board is open.
    if (path.startsWith(symbolsPrefix)) {
        if (AssetBundle *own = _vocabulary(_preferences.contentLanguage))
            return {own, vocabulary::symbolsFolder + u'/' + path.mid(symbolsPrefix.size())};
    }
    return {&_builtin, path};
}

void VocabularyAssetBundle::readDecoded(const QString &path, const QObject *context, Decode decode,
                                        Deliver deliver)
{
    const Route route = _route(path);
    if (!route.bundle) {
        // Read as a missing asset, so the answer comes the same way.
        _builtin.readDecoded({}, context, std::move(decode), std::move(deliver));
        return;
    }
    route.bundle->readDecoded(route.path, context, std::move(decode), std::move(deliver));
}

std::optional<QByteArray> VocabularyAssetBundle::readBytes(const QString &path) const
{
    const Route route = _route(path);
    return route.bundle ? route.bundle->readBytes(route.path) : std::nullopt;
}

// Through the bundle that holds the file, so a picture too large to serve is said, as it is for
// the built-in ones.
AssetBytes VocabularyAssetBundle::readBinary(const QString &path) const
{
    const Route route = _route(path);
    return route.bundle ? route.bundle->readBinary(route.path) : AssetBytes{};
}

std::optional<QString> VocabularyAssetBundle::resolve(const QString &path) const
{
    const Route route = _route(path);
    return route.bundle ? route.bundle->resolve(route.path) : std::nullopt;
}

} // namespace orvanel
