#pragma once

#include "assetbundle.h"
#include "setup.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace orvanel {

class Console;
class FileAssetBundle;
struct Preferences;

// The boards' assets with the caregiver's vocabulary laid over the app's own: for a language that
// has an imported vocabulary chosen, its catalogue and symbol pictures come from that
// vocabulary's folder, read through a FileAssetBundle confined to that folder, and so is its
// record (vocabulary::recordPath), which the built-in one lacks; everything else,
// and everything when none is chosen, comes from the app's bundle unchanged. A chosen vocabulary
// that is not there (removed, say), or whose catalogue cannot make boards, is one console line,
// and the built-in one is shown.
//
// The store can change while the app runs (the set-up window, another window, the command-line
// tool): its folder is watched, and a chosen vocabulary's catalogue is looked at again whenever a
// board asks for it. A change counts as a new generation(), so kept pictures are dropped, and the
// next board shown reads the vocabulary as it is now.
class VocabularyAssetBundle final : public AssetBundle
{
public:
    // Create it on the thread whose event loop gets the answers. The set-up and preferences are
    // read at every request, so a choice made while the app runs applies to the next board.
    VocabularyAssetBundle(AssetBundle &builtin, QString vocabularies, const Setup &setup,
                          const Preferences &preferences, Console &console);
    ~VocabularyAssetBundle() override;
    VocabularyAssetBundle(const VocabularyAssetBundle &) = delete;
    VocabularyAssetBundle &operator=(const VocabularyAssetBundle &) = delete;

    void readDecoded(const QString &path, const QObject *context, Decode decode, Deliver deliver) override;
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override;
    [[nodiscard]] AssetBytes readBinary(const QString &path) const override;
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override;
    [[nodiscard]] quint64 generation() const override { return _generation; }
    quint64 lookForChanges() override;

    // The vocabulary the boards of `language` show: its name, or empty for the built-in one (also
    // when the chosen one cannot be shown).
    [[nodiscard]] QString vocabularyInUse(const QString &language) const
    {
        return _vocabulary(language) ? vocabularyFor(_setup, language) : QString();
    }

private:
    struct Route
    {
        AssetBundle *bundle; // none: nothing is served
        QString path;
    };
    [[nodiscard]] Route _route(const QString &path) const;
    [[nodiscard]] AssetBundle *_vocabulary(const QString &language) const;
    // What tells one state of a vocabulary's files from another: its folder and its catalogue.
    [[nodiscard]] QString _stamp(const QString &name) const;
    // Whether the vocabulary `name` is no longer what was opened (or refused, or missing).
    [[nodiscard]] bool _changedSince(const QString &name) const;
    void _changed() const;
    void _watch();

    AssetBundle &_builtin;
    QString _root;
    const Setup &_setup;
    const Preferences &_preferences;
    Console &_console;
    mutable std::map<QString, std::unique_ptr<FileAssetBundle>> _open; // by vocabulary name
    mutable QSet<QString> _reported;
    mutable std::map<QString, QDateTime> _refused; // catalogues found broken, by when they last changed
    mutable std::map<QString, QString> _stamps;    // of the vocabularies opened, by name
    // Bundles of vocabularies that changed: kept, as a read they started still answers through them.
    mutable std::vector<std::unique_ptr<FileAssetBundle>> _retired;
    mutable quint64 _generation = 0;
    QFileSystemWatcher _watcher;
};

} // namespace orvanel
