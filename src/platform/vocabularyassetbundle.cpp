#include "vocabularyassetbundle.h"

#include "catalogue.h"
#include "console.h"
#include "fileassetbundle.h"
#include "preferences.h"
#include "setup.h"
#include "vocabularyrecord.h"

#include <QFileInfo>

namespace orvanel {

namespace {
const QString symbolsPrefix = QStringLiteral("lib/assets/symbols/");
} // namespace

VocabularyAssetBundle::VocabularyAssetBundle(AssetBundle &builtin, QString vocabularies, const Setup &setup,
                                             const Preferences &preferences, Console &console)
    : _builtin(builtin), _root(std::move(vocabularies)), _setup(setup), _preferences(preferences), _console(console)
{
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
    if (!vocabulary::isValidName(name) || !QFileInfo(folder + u'/' + vocabulary::catalogueFile).isFile()) {
        if (!_reported.contains(name)) {
            _reported.insert(name);
            _console.writeLine(QStringLiteral("Vocabulary \"%1\" chosen for %2 is not in %3; the built-in one is shown")
                                   .arg(name, language, _root));
        }
        return nullptr;
    }
    return _open.emplace(name, std::make_unique<FileAssetBundle>(folder)).first->second.get();
}

VocabularyAssetBundle::Route VocabularyAssetBundle::_route(const QString &path) const
{
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("tamil")}) {
        if (path == catalogue::path(language)) {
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

void VocabularyAssetBundle::readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver)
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
