#include "userplaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

#include <windows.h>

namespace orvanel::userplaces {

// %APPDATA%\orvanel\orvanel.ini: the roaming profile, so the set-up follows the person.
QString setupFile()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    return QDir::cleanPath(base + QStringLiteral("/orvanel/orvanel.ini"));
}

// %LOCALAPPDATA%\orvanel\vocabularies: pictures are large and belong to this machine.
QString vocabularies()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(base + QStringLiteral("/orvanel/vocabularies"));
}

// %LOCALAPPDATA%\orvanel\frequent: the person's counts stay on this machine.
QString frequentWords()
{
    return QDir::cleanPath(QFileInfo(vocabularies()).path() + QStringLiteral("/frequent"));
}

namespace {
QString localAppData()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(base + QStringLiteral("/orvanel"));
}

// Pipe names are shared by the whole machine: another user who knew ours could make the pipe
// first, and a later start would hand its request to them. So the name holds a random value kept
// in the user's own folder, which no other user can read; and the logon session, so that one user
// logged on twice (Remote Desktop) has an Orvanel in each.
QString sessionTag()
{
    static const QString tag = [] {
        const QString path = localAppData() + QStringLiteral("/instance-id");
        QString id;
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            id = QString::fromLatin1(in.read(64)).trimmed();
        const bool valid = id.size() == 32 && std::all_of(id.begin(), id.end(), [](QChar c) {
                               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
                           });
        if (!valid) {
            id = QUuid::createUuid().toString(QUuid::Id128);
            QDir().mkpath(localAppData());
            QSaveFile out(path);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(id.toLatin1());
                out.commit();
            }
        }
        DWORD session = 0;
        if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
            session = 0;
        return id + QLatin1Char('-') + QString::number(session);
    }();
    return tag;
}
} // namespace

// A named pipe; the server also lets no other user connect.
QString instanceServerName() { return QStringLiteral("orvanel-") + sessionTag(); }

// %TEMP% is the user's own.
QString instanceLockFile()
{
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/orvanel-") + sessionTag() + QStringLiteral(".lock"));
}

} // namespace orvanel::userplaces
