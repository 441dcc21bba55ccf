// orvanel-vocabulary: imports Open Board files as personal vocabularies, lists and removes them, and
// chooses which one the boards show for each language (kept in the set-up file).

#include "backup.h"
#include "bundledfonts.h"
#include "console.h"
#include "fileassetbundle.h"
#include "setup.h"
#include "setupfile.h"
#include "terminaltext.h"
#include "userplaces.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QtGlobal>

#include <cstdio>

using namespace orvanel;

namespace {

const char usage[] = "Usage:\n"
                     "  orvanel-vocabulary import FILE [--name NAME] [--language english|tamil]\n"
                     "  orvanel-vocabulary list\n"
                     "  orvanel-vocabulary use NAME|builtin --language english|tamil\n"
                     "  orvanel-vocabulary remove NAME\n"
                     "  orvanel-vocabulary export [--language english|tamil] FILE.obz\n"
                     "  orvanel-vocabulary backup FILE.zip\n"
                     "  orvanel-vocabulary restore FILE.zip [--replace]\n";

// Everything printed goes through these two, so that nothing taken from a file or the command line
// reaches the terminal as a control sequence. Our own lines may span several; an error is one.
void out(const QString &text)
{
    // Line breaks survive here, so a name quoted from a file should go through terminalText on its
    // own first; otherwise it could start a line that looks like ours.
    const QByteArray bytes = terminalText(text, LineBreaks::Kept).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void err(const QString &text)
{
    const QByteArray bytes = QByteArray("orvanel-vocabulary: ") + terminalText(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The set-up file's and the fonts' console lines, which can quote what a file holds.
class TerminalConsole final : public Console
{
public:
    // Goes to stderr like err(), so stdout carries only a command's results, but without the
    // program's name in front.
    void writeLine(const QString &line) override
    {
        const QByteArray bytes = terminalText(line).toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }
};

// Returns 2 for a mistake on the command line; the commands return 1 when the work itself fails,
// so a script can tell the two apart.
int usageError(const QString &why)
{
    err(why);
    std::fputs(usage, stderr);
    return 2;
}

// The command itself is the first positional, so a command that takes one operand checks for a
// size of 2. An empty name or language means the option was not given, and a non-empty error means
// the rest must not be used.
struct Arguments
{
    QStringList positional;
    QString name;
    QString language;
    bool replace = false;
    QString error;
};

// Options may stand before or after the operands: "import a.obz --name Home" and "--name Home
// import a.obz" both give the positionals import and a.obz, with the name Home.
Arguments parse(const QStringList &args)
{
    Arguments a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Points at the field the next word will fill, or is null when the word is not an option
        // with a value. A repeated option overwrites the earlier value.
        QString *option = arg == QLatin1String("--name")       ? &a.name
                          : arg == QLatin1String("--language") ? &a.language
                                                               : nullptr;
        if (arg == QLatin1String("--replace")) {
            a.replace = true;
        } else if (option) {
            // Without this check the at(++i) below would read past the end when the option is the
            // last word.
            if (i + 1 >= args.size()) {
                a.error = QStringLiteral("%1 needs a value").arg(arg);
                return a;
            }
            *option = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            a.error = QStringLiteral("unknown option %1").arg(arg);
            return a;
        } else {
            a.positional.append(arg);
        }
    }
    // Checked once after the loop, so only the final value matters. The comparison is
    // case-sensitive: "Tamil" is refused, and an empty value counts as not given.
    if (!a.language.isEmpty() && a.language != QLatin1String("english") &&
        a.language != QLatin1String("tamil"))
        a.error = QStringLiteral("--language must be english or tamil, not \"%1\"").arg(a.language);
    return a;
}

// The C locale keeps the output the same on every computer. Units are steps of 1024 with one
// decimal, so 1536 bytes reads "1.5 kB".
QString size(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

int importFile(const VocabularyStore &store, const Arguments &a)
{
    if (a.positional.size() != 2)
        return usageError(QStringLiteral("import takes one file"));
    const ImportResult result = VocabularyImporter(store).import(a.positional.at(1), a.name, a.language);
    if (!result.ok()) {
        err(result.error);
        // Even a failed import may have read boards or noted problems that explain the failure.
        // With neither, the report is left out.
        if (result.report.boardsRead > 0 || !result.report.notes.isEmpty())
            out(result.report.toText());
        return 1;
    }
    // Cleaned one by one because out() keeps line breaks. The language comes from the stored
    // record, not from the option, which may have been left empty.
    const QString name = terminalText(result.name);
    const QString language = terminalText(result.record.language);
    // The three values go into a single arg() call, which fills all places in one pass, so a name
    // that contains "%2" is printed as it is.
    out(QStringLiteral("Imported \"%1\" (%2) from %3")
            .arg(name, language, terminalText(result.record.source)));
    out(result.report.toText());
    out(QStringLiteral("Show it with: orvanel-vocabulary use \"%1\" --language %2").arg(name, language));
    return 0;
}

int list(const VocabularyStore &store, const Setup &setup)
{
    const auto entries = store.list();
    // An empty name in the set-up means the built-in vocabulary, so it is marked as in use for
    // each language with nothing chosen.
    out(QStringLiteral("builtin: the vocabulary that comes with Orvanel%1%2")
            .arg(setup.englishVocabulary.isEmpty() ? QStringLiteral("; in use for English") : QString(),
                 setup.tamilVocabulary.isEmpty() ? QStringLiteral("; in use for Tamil") : QString()));
    for (const auto &e : entries) {
        QString line = terminalText(e.name) + QStringLiteral(": ");
        // The record is optional: a vocabulary without one is still listed, with its name and size
        // only.
        if (e.record)
            line += QStringLiteral("%1, %2 categories, %3 symbols, %4, from %5 (%6)")
                        .arg(terminalText(e.record->language))
                        .arg(e.record->categories)
                        .arg(e.record->symbols)
                        .arg(size(e.bytes), terminalText(e.record->source),
                             e.record->imported.toString(Qt::ISODate));
        else
            line += QStringLiteral("no record of where it came from, %1").arg(size(e.bytes));
        // The same comparison guards remove(), which refuses a vocabulary that is in use. One
        // vocabulary can be marked for both languages.
        if (vocabulary::sameName(setup.englishVocabulary, e.name))
            line += QStringLiteral("; in use for English");
        if (vocabulary::sameName(setup.tamilVocabulary, e.name))
            line += QStringLiteral("; in use for Tamil");
        out(line);
    }
    return 0;
}

// The set-up is taken by value: the choice is made in this copy and reaches the disk only through
// save().
int use(const VocabularyStore &store, const SetupFile &file, Setup setup, const Arguments &a)
{
    if (a.positional.size() != 2)
        return usageError(QStringLiteral("use takes one name (or builtin)"));
    if (a.language.isEmpty())
        return usageError(QStringLiteral("use needs --language english or --language tamil"));
    const QString &name = a.positional.at(1);
    // The word is matched in any case and wins over the store, so a stored vocabulary of that name
    // could not be chosen here.
    const bool builtin = name.compare(vocabulary::builtin, Qt::CaseInsensitive) == 0;
    // Kept as it is stored, so that every later comparison sees the same name.
    const QString stored = builtin ? QString() : store.storedName(name);
    // An empty name has two meanings at this point, the built-in vocabulary or nothing found, and
    // only the flag tells them apart.
    if (!builtin && stored.isEmpty()) {
        err(QStringLiteral("there is no vocabulary named \"%1\" (see: orvanel-vocabulary list)").arg(name));
        return 1;
    }
    // Only the choice for the given language is meant to change, and the whole set-up is then
    // written back, so it must be the one loaded at the start and not an empty one.
    chooseVocabulary(setup, a.language, stored);
    if (const QString error = file.save(setup); !error.isEmpty()) {
        err(error);
        return 1;
    }
    out(QStringLiteral("The boards show \"%1\" for %2 from the next start of Orvanel.")
            .arg(builtin ? vocabulary::builtin : stored, a.language));
    return 0;
}

// Both languages are checked before the store is touched. With "School" chosen for Tamil only, the
// English round passes, the Tamil round matches, and the command ends with 1 and nothing removed.
int remove(const VocabularyStore &store, const Setup &setup, const Arguments &a)
{
    if (a.positional.size() != 2)
        return usageError(QStringLiteral("remove takes one name"));
    const QString &name = a.positional.at(1);
    // The person's boards must never go empty under them.
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("tamil")}) {
        if (vocabulary::sameName(vocabularyFor(setup, language), name)) {
            err(QStringLiteral(
                    "\"%1\" is in use for %2; choose another first (orvanel-vocabulary use builtin "
                    "--language %2)")
                    .arg(name, language));
            return 1;
        }
    }
    QString error;
    if (!store.remove(name, error)) {
        err(error);
        return 1;
    }
    out(QStringLiteral("Removed \"%1\".").arg(terminalText(name)));
    return 0;
}

int exportFile(const VocabularyStore &store, const Setup &setup, const Arguments &a)
{
    if (a.positional.size() != 2)
        return usageError(QStringLiteral("export takes one file"));
    // The option parses for any command, so without this check it would be ignored and the user
    // would get a different vocabulary from the one named.
    if (!a.name.isEmpty())
        return usageError(
            QStringLiteral("export writes the vocabulary in use; choose it with: orvanel-vocabulary use"));
    // English is assumed here, whereas use() insists on a language because it changes what the
    // boards show.
    const QString language = a.language.isEmpty() ? QStringLiteral("english") : a.language;
    const QString &file = a.positional.at(1);
    // The app's bundle is beside this tool, as it is beside the app.
    const ExportResult result = VocabularyExporter(QCoreApplication::applicationDirPath(), store)
                                    .write(vocabularyFor(setup, language), language, file);
    if (!result.ok()) {
        err(result.error);
        return 1;
    }
    out(QStringLiteral("Exported \"%1\" (%2) to %3: %4 categories, %5 symbols, %6 pictures")
            .arg(terminalText(result.vocabulary), language, terminalText(QFileInfo(file).fileName()))
            .arg(result.categories)
            .arg(result.symbols)
            .arg(result.pictures));
    // Missing pictures are reported but do not make the export fail; the exit code stays 0.
    if (result.withoutPicture > 0)
        out(QStringLiteral("%1 symbols have no picture in the vocabulary and were written without one")
                .arg(result.withoutPicture));
    return 0;
}

int backUp(const Backup &backup, const Arguments &a)
{
    // Options that would have no effect are refused rather than ignored.
    if (a.positional.size() != 2 || !a.name.isEmpty() || !a.language.isEmpty() || a.replace)
        return usageError(QStringLiteral("backup takes one file"));
    const BackupOutcome outcome = backup.write(a.positional.at(1));
    if (!outcome.ok()) {
        err(outcome.error);
        return 1;
    }
    out(QStringLiteral("Backed up to %1:").arg(terminalText(QFileInfo(a.positional.at(1)).fileName())));
    // Each line is cleaned separately, so that one entry stays one line although out() keeps line
    // breaks.
    for (const QString &line : outcome.lines)
        out(QStringLiteral("  ") + terminalText(line));
    return 0;
}

// Replaces nothing unasked: what is already here is named, and --replace is the answer.
int restore(const Backup &backup, const Arguments &a)
{
    if (a.positional.size() != 2 || !a.name.isEmpty() || !a.language.isEmpty())
        return usageError(QStringLiteral("restore takes one file"));
    const QString &file = a.positional.at(1);
    QString error;
    // Looks into the backup first. Every refusal in this function comes before the call to
    // restore() below, so "Nothing was restored" holds for each of them.
    const auto contents = backup.inspect(file, error);
    if (!contents) {
        err(QStringLiteral("Nothing was restored: %1").arg(error));
        return 1;
    }
    // This list is only for the message, while the plain vocabulary names are kept apart for the
    // restore. A clash of both kinds reads: the set-up file, vocabulary "School".
    QStringList replaced;
    if (backup.wouldReplaceSettings(*contents))
        replaced.append(QStringLiteral("the set-up file"));
    const QStringList vocabularies = backup.wouldReplace(*contents);
    for (const QString &name : vocabularies)
        replaced.append(QStringLiteral("vocabulary \"%1\"").arg(name));
    // With no clash the restore goes ahead without --replace.
    if (!replaced.isEmpty() && !a.replace) {
        err(QStringLiteral(
                "Nothing was restored: it would replace %1 on this computer; run again with --replace to "
                "replace them")
                .arg(replaced.join(QStringLiteral(", "))));
        return 1;
    }
    // The names handed on are those found to clash just above; the list is empty when none did.
    const BackupOutcome outcome = backup.restore(file, {true, vocabularies});
    if (!outcome.ok()) {
        err(outcome.error);
        return 1;
    }
    out(QStringLiteral("Restored from %1:").arg(terminalText(QFileInfo(file).fileName())));
    for (const QString &line : outcome.lines)
        out(QStringLiteral("  ") + terminalText(line));
    return 0;
}

} // namespace

// Qt's own remarks (a script no installed font covers, an unset runtime folder) are not about
// what was asked; only its critical messages reach the terminal.
void qtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is printed here first, and Qt then ends the program once the handler
    // returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        err(message);
}

int main(int argc, char *argv[])
{
    // Installed before the application object, so that remarks made while Qt starts up are
    // filtered too.
    qInstallMessageHandler(qtMessages);
    // Placeholder cards draw text, which needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is picked during construction, so the variable above has to be set before this
    // line.
    QGuiApplication app(argc, argv);
    const Arguments a = parse(app.arguments().mid(1));
    // A line that cannot be parsed, or that names no command, ends here, before the set-up file is
    // loaded or the store is recovered.
    if (!a.error.isEmpty())
        return usageError(a.error);
    if (a.positional.isEmpty())
        return usageError(QStringLiteral("no command given"));

    // Declared before the set-up file and the fonts that are given it, so it is destroyed after
    // them.
    TerminalConsole console;
    const SetupFile file(userplaces::setupFile(), console);
    const Setup setup = file.load();
    const VocabularyStore store(userplaces::vocabularies());
    // Runs before any command is chosen, so even list sees the store as recovery left it. Its
    // lines go to stderr and do not change the exit code.
    for (const QString &line : store.recover())
        err(line);
    const QString &command = a.positional.first();
    // Refused here once for all other commands, so they need not check for it themselves.
    if (a.replace && command != QLatin1String("restore"))
        return usageError(QStringLiteral("--replace is for restore"));
    if (command == QLatin1String("import") || command == QLatin1String("restore")) {
        // Placeholder cards are drawn in the app's own fonts: a machine without fonts for the
        // offscreen drawing (Windows) or without a Tamil one still gets readable labels.
        const FileAssetBundle bundle(QCoreApplication::applicationDirPath());
        // The fonts live until the end of this block. Both commands are therefore called inside
        // it, and moving the calls out would draw the cards after the fonts object is gone.
        const BundledFonts fonts(bundle, console, bundle.root());
        if (command == QLatin1String("restore"))
            return restore(Backup(store, file.path(), QCoreApplication::applicationDirPath()), a);
        return importFile(store, a);
    }
    if (command == QLatin1String("backup"))
        return backUp(Backup(store, file.path(), QCoreApplication::applicationDirPath()), a);
    if (command == QLatin1String("list"))
        return list(store, setup);
    if (command == QLatin1String("use"))
        return use(store, file, setup, a);
    if (command == QLatin1String("remove"))
        return remove(store, setup, a);
    if (command == QLatin1String("export"))
        return exportFile(store, setup, a);
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
