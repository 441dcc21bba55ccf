// Feeds arbitrary paths to the files-on-disk asset bundle: whatever it resolves or reads must lie
// inside the bundle root. The root holds a picture and a symlink that leads out of it, and a file
// beside the root stands for everything the bundle must never read.
#include "fileassetbundle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workspace;
std::unique_ptr<orvanel::FileAssetBundle> bundle;
QString root;
const QByteArray secret("outside the bundle");

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workspace = std::make_unique<QTemporaryDir>();
    const QString base = workspace->path();
    write(base + "/bundle/lib/assets/symbols/apple.png", "picture");
    write(base + "/bundle/assets/note1.wav", "sound");
    write(base + "/secret.txt", secret);
    QFile::link(base, base + "/bundle/lib/assets/symbols/out");
    QFile::link(base + "/secret.txt", base + "/bundle/lib/assets/leak.png");
    bundle = std::make_unique<orvanel::FileAssetBundle>(base + "/bundle");
    root = QFileInfo(base + "/bundle").canonicalFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto resolved = bundle->resolve(path)) {
        if (!QFileInfo(*resolved).canonicalFilePath().startsWith(root + QLatin1Char('/')))
            std::abort();
    }
    if (const auto bytes = bundle->readBytes(path)) {
        if (*bytes == secret)
            std::abort();
    }
    return 0;
}
