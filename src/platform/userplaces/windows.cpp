#include "userplaces.h"

#include <QDir>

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

namespace {
// The user and the logon session (two people, or one user logged on twice through Remote Desktop,
// each get their own Orvanel). Pipe names are shared by the whole machine.
QString sessionTag()
{
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        session = 0;
    QString user = qEnvironmentVariable("USERDOMAIN") + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
    for (QChar &c : user) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    }
    return user + QLatin1Char('-') + QString::number(session);
}
} // namespace

// A named pipe; the server lets no other user connect.
QString instanceServerName() { return QStringLiteral("orvanel-") + sessionTag(); }

// %TEMP% is the user's own.
QString instanceLockFile()
{
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/orvanel-") + sessionTag() + QStringLiteral(".lock"));
}

} // namespace orvanel::userplaces
