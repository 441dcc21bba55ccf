/*
 * Reads the set-up from an INI file and writes it back as text. load() starts from a default Setup
 * and works in two stages: checks on the file as a whole, where a failure returns the defaults
 * untouched, then one read per key, where a bad value affects only its own field. Complaints go to
 * the console and never stop the load. save() builds the entire text by hand from the Setup, so
 * keys and comments it does not know are lost, and swaps it in through a temporary file. What
 * load() accepts and what save() writes must stay in step.
 */
#include "setupfile.h"

#include "caregiverlock.h"
#include "console.h"
#include "vocabularyrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvanel {

namespace {

using ms = std::chrono::milliseconds;

namespace keys {
// The part before the slash is the INI section, the rest the key within it. save() spells the same
// names out by hand, so a renamed key has to change there too, and a new one also belongs in the
// list of known keys in load().
const QString period = QStringLiteral("scan/period");
const QString firstDelay = QStringLiteral("scan/first_position_delay");
const QString stepScanning = QStringLiteral("scan/step_scanning");
const QString pattern = QStringLiteral("scan/pattern");
const QString rowRounds = QStringLiteral("scan/row_rounds");
const QString atOnce = QStringLiteral("scan/first_position_at_once");
const QString acceptance = QStringLiteral("switch/acceptance_time");
const QString activateOn = QStringLiteral("switch/activate_on");
const QString ignoreTime = QStringLiteral("switch/ignore_time");
const QString language = QStringLiteral("start/language");
const QString perPage = QStringLiteral("start/symbols_per_page");
const QString englishVocabulary = QStringLiteral("vocabulary/english");
const QString tamilVocabulary = QStringLiteral("vocabulary/tamil");
const QString sentences = QStringLiteral("message_bar/enabled");
const QString speakEach = QStringLiteral("message_bar/speak_each_symbol");
const QString clearAfterSpeak = QStringLiteral("message_bar/clear_after_speak");
const QString barScanned = QStringLiteral("message_bar/scan_position");
const QString frequentFirst = QStringLiteral("boards/frequent_first");
const QString lockPin = QStringLiteral("lock/pin");
const QString cuesEnabled = QStringLiteral("cues/enabled");
const QString cueVoice = QStringLiteral("cues/voice");
const QString cueRate = QStringLiteral("cues/rate");
const QString cueVolume = QStringLiteral("cues/volume");
const QString cueOutput = QStringLiteral("cues/output");
const QString waitForCue = QStringLiteral("cues/wait_for_cue");
} // namespace keys

// Gives the form parseSeconds() reads: 1500 ms with one decimal becomes "1.5". The number of
// decimals must be fine enough for the step of the value, or saving would lose part of it.
QString seconds(ms value, int decimals)
{
    return QString::number(value.count() / 1000.0, 'f', decimals);
}

// Seconds written with a decimal point, within [min, max], rounded to `step`.
std::optional<ms> parseSeconds(const QString &text, ms min, ms max, ms step)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The range first: only a value already known to be small may become whole milliseconds.
    if (value * 1000.0 < double(min.count()) - 0.5 || value * 1000.0 > double(max.count()) + 0.5)
        return std::nullopt;
    // Counts whole steps, then turns them back into milliseconds: "0.256" with a step of 10 ms is
    // 25.6 steps, rounded to 26, so 260 ms.
    const double inSteps = std::round(value * 1000.0 / double(step.count()));
    const ms rounded{static_cast<qint64>(inSteps) * step.count()};
    // Rounding can carry a value past a limit that is not a multiple of the step, or past one by
    // the slack above, so the limits are applied once more.
    return std::clamp(rounded, min, max);
}

// Any capitals will do, but "1", "yes" or an empty value gives no result, and the caller then
// keeps its default.
std::optional<bool> parseBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// A fraction from 0 to 1, as the speech scale has it.
std::optional<double> parseFraction(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0 || value > 1.0)
        return std::nullopt;
    // Two decimals are what save() writes, so a loaded fraction survives a save unchanged: "0.256"
    // becomes 0.26 and is written as 0.26.
    return std::round(value * 100.0) / 100.0;
}

// A voice's or an output's name as the engine gave it: one line, not too long.
bool isName(const QString &text)
{
    // Control characters include line breaks and tabs. An empty name passes.
    return text.size() <= CueOptions::maxNameLength &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Quoted, so that a name with a comma or a semicolon reads back whole.
QByteArray quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first; the other way round, those added before the quotes would be doubled as
    // well. The name a"b\c comes out as "a\"b\\c".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + escaped.toUtf8() + '"';
}

bool isText(const QByteArray &bytes)
{
    // A zero byte is valid UTF-8, so the decoder would not object to it.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoded only to set the decoder's error state, which is asked for next; the string itself is
    // not used.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

SetupFile::SetupFile(QString path, Console &console) : _path(std::move(path)), _console(console)
{
}

Setup SetupFile::load() const
{
    Setup setup;
    const QFileInfo info(_path);
    // A missing file gives the defaults without a console line, unlike the failures below.
    if (!info.exists())
        return setup;
    const QString standard = QStringLiteral("the standard set-up is used");
    if (info.isDir()) {
        _console.writeLine(QStringLiteral("Set-up file %1 is a folder, not a file; %2").arg(_path, standard));
        return setup;
    }
    // Judged by the reported size, before anything is opened or read.
    if (info.size() > maxSize) {
        _console.writeLine(
            QStringLiteral("Set-up file %1 is %2 bytes, more than a set-up file can be (%3); %4")
                .arg(_path)
                .arg(info.size())
                .arg(maxSize)
                .arg(standard));
        return setup;
    }
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        _console.writeLine(QStringLiteral("Set-up file %1 cannot be read (%2); %3")
                               .arg(_path, file.errorString(), standard));
        return setup;
    }
    // Asks for one byte over the limit, so a file that has grown since the size was taken still
    // shows as too large, while the read stays bounded at 65537 bytes.
    const QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize || !isText(bytes)) {
        _console.writeLine(QStringLiteral("Set-up file %1 is not a text file; %2").arg(_path, standard));
        return setup;
    }
    file.close();

    // QSettings opens the path and parses it by itself; the bytes read above served only for the
    // checks.
    QSettings ini(_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        _console.writeLine(QStringLiteral("Set-up file %1 is not in INI form; %2").arg(_path, standard));
        return setup;
    }

    // The value is cut to 80 characters to keep the console line short. All four texts go into a
    // single arg() call, so a "%3" inside the value is printed as it stands and not replaced.
    const auto complain = [this](const QString &key, const QString &value, const QString &expected,
                                 const QString &fallback) {
        _console.writeLine(QStringLiteral("Set-up file: %1 = \"%2\" is not %3; using %4")
                               .arg(key, value.left(80), expected, fallback));
    };
    const auto text = [&ini](const QString &key) {
        // A decimal comma takes this way too: 1,5 arrives as the list "1", "5" and is joined to
        // "1,5" again, which then fails as a number and is shown to the user as typed.
        const QVariant v = ini.value(key);
        // A value with a comma reads as a list.
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    };
    // An absent key keeps the default silently. A rejected value leaves the field untouched, so
    // the field still holds the default and can be printed as the value in use. The other readers
    // below follow the same scheme.
    const auto readSeconds = [&](const QString &key, ms &field, ms min, ms max, ms step, int decimals) {
        if (!ini.contains(key))
            return;
        if (const auto v = parseSeconds(text(key), min, max, step))
            field = *v;
        else
            complain(key, text(key),
                     QStringLiteral("a number of seconds from %1 to %2")
                         .arg(seconds(min, decimals), seconds(max, decimals)),
                     seconds(field, decimals));
    };
    const auto readBool = [&](const QString &key, bool &field) {
        if (!ini.contains(key))
            return;
        if (const auto v = parseBool(text(key)))
            field = *v;
        else
            complain(key, text(key), QStringLiteral("true or false"),
                     field ? QStringLiteral("true") : QStringLiteral("false"));
    };

    AccessTiming &t = setup.timing;
    readSeconds(keys::period, t.scanPeriod, AccessTiming::scanPeriodMin, AccessTiming::scanPeriodMax,
                AccessTiming::scanPeriodStep, 1);
    // Zero is allowed here. The step of 10 ms fits the two decimals that save() writes for this
    // value.
    readSeconds(keys::firstDelay, t.firstPositionDelay, ms{0}, AccessTiming::firstPositionDelayMax, ms{10},
                2);
    readBool(keys::stepScanning, t.stepScanning);
    readBool(keys::atOnce, t.firstPositionAtOnce);
    if (ini.contains(keys::pattern)) {
        // Lower case first, because scanPatternFromName() matches exactly: "Rows" is accepted as
        // "rows". The complaint shows the text as it was typed.
        const QString v = text(keys::pattern).trimmed().toLower();
        if (const auto p = scanPatternFromName(v))
            t.pattern = *p;
        else
            complain(keys::pattern, text(keys::pattern), QStringLiteral("linear, rows or columns"),
                     scanPatternName(t.pattern));
    }
    if (ini.contains(keys::rowRounds)) {
        bool ok = false;
        // toInt() refuses fractions and empty text, so "2.5" is reported and not cut down to 2.
        const int v = text(keys::rowRounds).trimmed().toInt(&ok);
        if (ok && v >= AccessTiming::roundsInGroupMin && v <= AccessTiming::roundsInGroupMax)
            t.roundsInGroup = v;
        else
            complain(keys::rowRounds, text(keys::rowRounds),
                     QStringLiteral("a whole number from %1 to %2")
                         .arg(AccessTiming::roundsInGroupMin)
                         .arg(AccessTiming::roundsInGroupMax),
                     QString::number(t.roundsInGroup));
    }
    readBool(keys::frequentFirst, setup.frequentWords);
    readSeconds(keys::acceptance, t.acceptanceTime, ms{0}, AccessTiming::acceptanceTimeMax, ms{10}, 2);
    readSeconds(keys::ignoreTime, t.ignoreAfterActivation, ms{0}, AccessTiming::ignoreAfterActivationMax,
                ms{10}, 2);
    if (ini.contains(keys::activateOn)) {
        const QString v = text(keys::activateOn).trimmed().toLower();
        // Both words are checked before the flag is set, so a misspelt one cannot pass for
        // "press".
        if (v == QLatin1String("press") || v == QLatin1String("release"))
            t.activateOnRelease = v == QLatin1String("release");
        else
            complain(keys::activateOn, text(keys::activateOn), QStringLiteral("press or release"),
                     QStringLiteral("press"));
    }
    if (ini.contains(keys::language)) {
        const QString v = text(keys::language).trimmed().toLower();
        // Stored in lower case, since the functions that take a language compare it exactly with
        // "tamil".
        if (v == QLatin1String("english") || v == QLatin1String("tamil"))
            setup.language = v;
        else
            complain(keys::language, text(keys::language), QStringLiteral("english or tamil"),
                     setup.language);
    }
    if (ini.contains(keys::perPage)) {
        bool ok = false;
        const int v = text(keys::perPage).trimmed().toInt(&ok);
        // Only these three counts are taken; a number between them is refused, not rounded to the
        // nearest.
        if (ok && (v == 4 || v == 9 || v == 16))
            setup.iconsPerPage = v;
        else
            complain(keys::perPage, text(keys::perPage), QStringLiteral("4, 9 or 16"),
                     QString::number(setup.iconsPerPage));
    }

    // A vocabulary by name; "builtin" (or nothing) is the one that ships with the app.
    const auto readVocabulary = [&](const QString &key, QString &field) {
        if (!ini.contains(key))
            return;
        const QString v = text(key).trimmed();
        // An empty field stands for the built-in vocabulary, and save() writes it as the word
        // builtin, so the choice reads back the same. This test precedes the name check, so the
        // word never ends up in the field as a name.
        if (v.compare(vocabulary::builtin, Qt::CaseInsensitive) == 0 || v.isEmpty())
            field.clear();
        else if (vocabulary::isValidName(v))
            field = v;
        else
            complain(key, text(key), QStringLiteral("builtin or a vocabulary's name"), vocabulary::builtin);
    };
    readVocabulary(keys::englishVocabulary, setup.englishVocabulary);
    readVocabulary(keys::tamilVocabulary, setup.tamilVocabulary);

    MessageBarOptions &bar = setup.messageBar;
    readBool(keys::sentences, bar.enabled);
    readBool(keys::speakEach, bar.speakEachSymbol);
    readBool(keys::clearAfterSpeak, bar.clearAfterSpeak);
    if (ini.contains(keys::barScanned)) {
        const QString v = text(keys::barScanned).trimmed().toLower();
        if (v == QLatin1String("first") || v == QLatin1String("last"))
            bar.scannedFirst = v == QLatin1String("first");
        else
            complain(keys::barScanned, text(keys::barScanned), QStringLiteral("first or last"),
                     QStringLiteral("first"));
    }

    // The lock's value is never written out: a caregiver may have typed the PIN itself there.
    if (ini.contains(keys::lockPin)) {
        // A broken value stays in the field instead of being cleared. save() then writes it back,
        // so saving other settings does not quietly take the lock off.
        setup.lockPin = text(keys::lockPin).trimmed();
        if (caregiverlock::state(setup.lockPin) == caregiverlock::State::Broken)
            _console.writeLine(
                QStringLiteral("Set-up file: [lock] pin is not a PIN Orvanel wrote; the set-up stays "
                               "locked until the pin= line is removed from %1")
                    .arg(_path));
    }

    CueOptions &cues = setup.cues;
    readBool(keys::cuesEnabled, cues.enabled);
    readBool(keys::waitForCue, cues.waitForCue);
    // A number outside 0 to 1 is refused, not clamped: "1.2" leaves the default in place.
    const auto readFraction = [&](const QString &key, double &field) {
        if (!ini.contains(key))
            return;
        if (const auto v = parseFraction(text(key)))
            field = *v;
        else
            complain(key, text(key), QStringLiteral("a number from 0 to 1"), QString::number(field, 'f', 2));
    };
    readFraction(keys::cueRate, cues.rate);
    readFraction(keys::cueVolume, cues.volume);
    // The fallback is wording for the console only; on a refused name the field keeps what it had.
    const auto readName = [&](const QString &key, QString &field, const QString &fallback) {
        if (!ini.contains(key))
            return;
        const QString v = text(key).trimmed();
        if (isName(v))
            field = v;
        else
            complain(key, text(key), QStringLiteral("a name of one line"), fallback);
    };
    readName(keys::cueVoice, cues.voice, QStringLiteral("the standard voice"));
    readName(keys::cueOutput, cues.output, QStringLiteral("the standard output"));

    // Has to hold each key read above. One left out would still take effect but be reported as
    // unknown, and for the lock that report would print the PIN value on the console.
    const QStringList known{
        keys::lockPin,           keys::period,          keys::firstDelay,   keys::stepScanning,
        keys::pattern,           keys::rowRounds,       keys::atOnce,       keys::acceptance,
        keys::activateOn,        keys::ignoreTime,      keys::language,     keys::perPage,
        keys::englishVocabulary, keys::tamilVocabulary, keys::sentences,    keys::speakEach,
        keys::clearAfterSpeak,   keys::barScanned,      keys::frequentFirst,
        keys::cuesEnabled,       keys::cueVoice,        keys::cueRate,      keys::cueVolume,
        keys::cueOutput,         keys::waitForCue};
    // Unknown keys are only reported here. They have no place in the Setup, so the next save()
    // drops them from the file.
    for (const QString &key : ini.allKeys()) {
        // A line "=value" has an empty key, which QSettings would complain of on its own.
        if (key.isEmpty())
            _console.writeLine(QStringLiteral("Set-up file: a value without a key is ignored"));
        else if (!known.contains(key))
            _console.writeLine(QStringLiteral("Set-up file: unknown key %1 = \"%2\" is ignored")
                                   .arg(key, text(key).left(80)));
    }
    return setup;
}

QString SetupFile::save(const Setup &setup) const
{
    const QFileInfo info(_path);
    // mkpath() makes any missing parent folders and also succeeds when the folder exists. It must
    // come before the file is opened, since QSaveFile does not create folders.
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("The folder %1 cannot be made, so nothing was saved.").arg(info.absolutePath());
    const AccessTiming &t = setup.timing;
    QByteArray out;
    out += "; Orvanel set-up for the person: times in seconds.\n";
    out += "[scan]\n";
    out += "period=" + seconds(t.scanPeriod, 1).toUtf8() + "\n";
    out += "first_position_delay=" + seconds(t.firstPositionDelay, 2).toUtf8() + "\n";
    // The QByteArray around the first literal makes + join text; two plain literals cannot be
    // added in C++. The lines built the same way below need it too.
    out += QByteArray("step_scanning=") + (t.stepScanning ? "true" : "false") + "\n";
    out += "pattern=" + scanPatternName(t.pattern).toUtf8() + "\n";
    out += "row_rounds=" + QByteArray::number(t.roundsInGroup) + "\n";
    out += QByteArray("first_position_at_once=") + (t.firstPositionAtOnce ? "true" : "false") + "\n";
    out += "\n[switch]\n";
    out += "acceptance_time=" + seconds(t.acceptanceTime, 2).toUtf8() + "\n";
    out += QByteArray("activate_on=") + (t.activateOnRelease ? "release" : "press") + "\n";
    out += "ignore_time=" + seconds(t.ignoreAfterActivation, 2).toUtf8() + "\n";
    out += "\n[start]\n";
    out += "language=" + setup.language.toUtf8() + "\n";
    out += "symbols_per_page=" + QByteArray::number(setup.iconsPerPage) + "\n";
    // Writes the built-in choice as a visible word where the Setup has an empty name;
    // readVocabulary in load() turns it back.
    const auto vocabularyName = [](const QString &name) {
        return (name.isEmpty() ? vocabulary::builtin : name).toUtf8();
    };
    out += "\n[vocabulary]\n";
    out += "english=" + vocabularyName(setup.englishVocabulary) + "\n";
    out += "tamil=" + vocabularyName(setup.tamilVocabulary) + "\n";
    const MessageBarOptions &bar = setup.messageBar;
    const auto flag = [](bool on) { return QByteArray(on ? "true" : "false"); };
    out += "\n[message_bar]\n";
    out += "enabled=" + flag(bar.enabled) + "\n";
    out += "speak_each_symbol=" + flag(bar.speakEachSymbol) + "\n";
    out += "clear_after_speak=" + flag(bar.clearAfterSpeak) + "\n";
    out += QByteArray("scan_position=") + (bar.scannedFirst ? "first" : "last") + "\n";
    out += "\n[boards]\n";
    out += QByteArray("frequent_first=") + (setup.frequentWords ? "true" : "false") + "\n";
    const CueOptions &cues = setup.cues;
    out += "\n[cues]\n";
    out += "enabled=" + flag(cues.enabled) + "\n";
    // Voice and output names are free text, which unquoted could be split at a comma or cut at a
    // semicolon when read back.
    out += "voice=" + quoted(cues.voice) + "\n";
    out += "rate=" + QByteArray::number(cues.rate, 'f', 2) + "\n";
    out += "volume=" + QByteArray::number(cues.volume, 'f', 2) + "\n";
    out += "output=" + quoted(cues.output) + "\n";
    out += "wait_for_cue=" + flag(cues.waitForCue) + "\n";
    // With no PIN the whole section is left out, and load() then finds no key and leaves the lock
    // off.
    if (!setup.lockPin.isEmpty()) {
        out += "\n; The caregiver lock. Forgot the PIN? Remove the pin= line below.\n[lock]\n";
        out += "pin=" + setup.lockPin.toUtf8() + "\n";
    }

    // QSaveFile writes to a temporary file and puts it in place of the old one only on commit().
    // Returning before that discards the temporary file.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 cannot be written (%2), so nothing was saved.")
            .arg(_path, file.errorString());
    // The order matters: after a short or failed write, commit() is not reached, so an incomplete
    // text never replaces the old file. For example, 900 bytes written out of 1000 ends here with
    // the old set-up intact.
    if (file.write(out) != out.size() || !file.commit())
        return QStringLiteral(
                   "%1 could not be written completely (%2), so nothing was saved; the old set-up is kept.")
            .arg(_path, file.errorString());
    // An empty string tells the caller that the save succeeded.
    return {};
}

} // namespace orvanel
