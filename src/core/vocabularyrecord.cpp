/*
 * Converts import records to and from JSON and holds the rules for vocabulary names and the
 * wording of import errors. A name serves as a folder name, so isValidName refuses what a file
 * system would hide, alter or treat as a device. nameFromFile reshapes a file name to fit and then
 * puts the result through the same check.
 */
#include "vocabularyrecord.h"

#include "boundedjson.h"

#include <QFile>
#include <QFileInfo>

namespace orvanel {

QJsonObject VocabularyRecord::toJson() const
{
    // The time is written in UTC to whole seconds, so a record read back can differ from the
    // original by a fraction of a second.
    return {{QStringLiteral("source"), source},
            {QStringLiteral("imported"), imported.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("language"), language},
            {QStringLiteral("locale"), locale},
            {QStringLiteral("licence"), licence},
            {QStringLiteral("author"), author},
            {QStringLiteral("categories"), categories},
            {QStringLiteral("symbols"), symbols}};
}

// Only JSON that BoundedJson refuses gives nothing. A missing member, or one of the wrong type,
// leaves an empty text, an invalid date or a 0, so callers must expect partly filled records.
std::optional<VocabularyRecord> VocabularyRecord::fromJson(const QByteArray &bytes)
{
    const BoundedJson json = BoundedJson::parse(bytes, 64 * 1024, 4);
    if (!json.ok())
        return std::nullopt;
    const QJsonObject &o = json.object;
    VocabularyRecord r;
    r.source = o.value(QStringLiteral("source")).toString();
    r.imported = QDateTime::fromString(o.value(QStringLiteral("imported")).toString(), Qt::ISODate);
    r.language = o.value(QStringLiteral("language")).toString();
    r.locale = o.value(QStringLiteral("locale")).toString();
    r.licence = o.value(QStringLiteral("licence")).toString();
    r.author = o.value(QStringLiteral("author")).toString();
    r.categories = o.value(QStringLiteral("categories")).toInt();
    r.symbols = o.value(QStringLiteral("symbols")).toInt();
    return r;
}

namespace vocabulary {

namespace {
bool allowed(QChar c)
{
    // Marks are needed beside letters: Tamil vowel signs are combining marks, and names written
    // with them would be refused.
    return c.isLetterOrNumber() || c.isMark() || c == u' ' || c == u'-' || c == u'_' || c == u'.';
}

// Names Windows opens as devices in any folder ("nul", "com1.txt").
bool isDeviceName(const QString &name)
{
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    for (const char *device : {"CON", "PRN", "AUX", "NUL"}) {
        if (base == QLatin1String(device))
            return true;
    }
    // Exactly one digit must follow: "com1" is a device, "com10" and "comb" are not.
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3).isDigit();
}
} // namespace

bool isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.compare(builtin, Qt::CaseInsensitive) == 0 || isDeviceName(name))
        return false;
    for (const QChar c : name) {
        // The loop sees UTF-16 units, so a character outside the basic plane arrives as two
        // surrogates and is refused.
        if (!allowed(c) || c.isSurrogate())
            return false;
    }
    // A leading dot hides the folder (and marks the import's unfinished ones); Windows drops a
    // trailing dot or space.
    const QChar first = name.front(), last = name.back();
    return first != u'.' && first != u' ' && last != u'.' && last != u' ';
}

QString recordPath(const QString &language)
{
    return QStringLiteral("lib/assets/%1_vocabulary.json").arg(language);
}

std::optional<QString> unreadable(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("%1 is not a file").arg(file);
    QFile in(file);
    // Opening is the real test of permission; the file closes again on return.
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read (%2)").arg(file, in.errorString());
    return std::nullopt;
}

QString notImported(const QString &why)
{
    // The full stop is added here, so `why` comes without one.
    return QStringLiteral("Nothing was imported: %1.").arg(why);
}

QString nameFromFile(const QString &fileName)
{
    QString name;
    for (const QChar c : QFileInfo(fileName).completeBaseName()) {
        if (allowed(c) && !c.isSurrogate())
            name.append(c);
        else if (!name.endsWith(u' '))
            name.append(u' ');
    }
    // Cutting at 64 can leave a space or dot at the end, so the trimming loop has to come after
    // it.
    name = name.simplified().left(64);
    while (!name.isEmpty() && (name.front() == u'.' || name.back() == u'.' || name.back() == u' '))
        name = name.front() == u'.' ? name.mid(1) : name.chopped(1);
    // Catches what trimming cannot mend, such as "nul.obz" or "builtin.obz", as well as an empty
    // result.
    if (!isValidName(name))
        return QStringLiteral("vocabulary");
    return name;
}

} // namespace vocabulary
} // namespace orvanel
