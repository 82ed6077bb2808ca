/*
 * Implements the import-tables command. It parses the options, picks and opens the store, runs
 * importTables, writes the report to out, and sends messages and the prompt to err. When the first
 * run stops on rows whose numbers the store already has, the user is asked on in. On a yes, the
 * same import runs again against the same store with ClashChoice::Skip. A dry run on a data folder
 * without a database file works on a fresh store in a temporary folder, which scratch keeps alive
 * until the report is written.
 */
#include "ImportTablesTool.h"
#include "TableImport.h"
#include "common/ProgramFolder.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/StoreAddress.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace zarnel {

namespace {

// Each message carries the tool's name and is flushed at once, so it keeps its place among the
// progress line and the prompt on the same stream.
void say(std::FILE* err, const QString& text)
{
    std::fprintf(err, "import-tables: %s\n", text.toUtf8().constData());
    std::fflush(err);
}

// Writes the bytes as they are, with no line end added, and flushes.
void write(std::FILE* out, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

// One line of input, without its line end; nullopt at the end of the input.
std::optional<QString> readLine(std::FILE* in)
{
    QByteArray line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n')
            return QString::fromUtf8(line).trimmed();
        line.append(char(c));
    }
    // A last line without a line end is still returned; only an empty remainder at end of input
    // gives nullopt.
    if (line.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(line).trimmed();
}

// A percentage on the terminal while a long import runs.
class TerminalProgress {
public:
    // shown_ is fixed once: when err is redirected to a file or pipe, no percentage is ever
    // printed.
    explicit TerminalProgress(std::FILE* err) : err_(err), shown_(isatty(fileno(err)) == 1) {}
    ~TerminalProgress() { clear(); }
    ImportProgress callback()
    {
        if (!shown_)
            return {};
        return [this](qint64 done, qint64 total) {
            // done * 100 is computed in qint64; for example, 37 of 200 gives 18. Only a change of
            // the whole percentage is printed.
            const int percent = total > 0 ? int(done * 100 / total) : 0;
            if (percent != last_) {
                last_ = percent;
                // The carriage return rewrites the same terminal line and no line end follows, so
                // clear must run before any other text goes to err.
                std::fprintf(err_, "\rimport-tables: %3d%%", percent);
                std::fflush(err_);
            }
            // Returns true on every call.
            return true;
        };
    }
    void clear()
    {
        if (shown_ && last_ >= 0) {
            // Twenty blanks cover the widest line, "import-tables: 100%" (19 characters), and the
            // cursor goes back to the line's start.
            std::fprintf(err_, "\r                    \r");
            std::fflush(err_);
            last_ = -1;
        }
    }

private:
    std::FILE* err_;
    bool shown_;
    // -1 means nothing is shown yet: it forces the first percentage out and tells clear there is
    // nothing to erase.
    int last_ = -1;
};

} // namespace

int runImportTables(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in)
{
    QCommandLineParser p;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Pasta das tabelas a importar."),
                                  QStringLiteral("pasta"));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Pasta de dados com o zarnel.db."),
                                  QStringLiteral("pasta"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Só confere; nada é gravado."));
    const QCommandLineOption asJson(QStringLiteral("json"), QStringLiteral("Relatório em JSON."));
    p.addOptions({from, home, dryRun, asJson});
    QStringList argv = args;
    // QCommandLineParser takes the first entry as the program's name, so one is put back in front
    // of args.
    argv.prepend(QStringLiteral("import-tables"));
    // parse fails on an unknown option or on --from or --home without its folder; both are usage
    // errors with status 2.
    if (!p.parse(argv)) {
        if (!p.unknownOptionNames().isEmpty())
            say(err, QStringLiteral("opção desconhecida: %1 (--help para ajuda)").arg(p.unknownOptionNames().first()));
        else
            say(err, QStringLiteral("falta a pasta depois de --from ou --home (--help para ajuda)"));
        return 2;
    }
    if (!p.positionalArguments().isEmpty()) {
        say(err, QStringLiteral("argumento não reconhecido: %1 (--help para ajuda)").arg(p.positionalArguments().first()));
        return 2;
    }
    // An empty --from counts as no --from.
    if (!p.isSet(from) || p.value(from).isEmpty()) {
        say(err, QStringLiteral("informe a pasta das tabelas com --from PASTA (--help para ajuda)"));
        return 2;
    }
    const QString source = QFileInfo(p.value(from)).absoluteFilePath();
    const bool json = p.isSet(asJson);
    ImportOptions options;
    options.dryRun = p.isSet(dryRun);

    // The store: the programs' own, or the one of the data folder given.
    const QString folder = p.isSet(home) ? QFileInfo(p.value(home)).absoluteFilePath() : programFolder();
    // With a configured server address, the folder and file checks below are skipped.
    const bool server = configuredServerAddress().has_value();
    const QString file = EvaluationTables::fileNameIn(folder);
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<Store> store;
    try {
        if (!server && !QFileInfo(folder).isDir()) {
            say(err, QStringLiteral("a pasta de dados \"%1\" não existe").arg(QDir::toNativeSeparators(folder)));
            return 1;
        }
        if (!server && !QFileInfo::exists(file)) {
            // A store made by the import starts without the common
            // protocols: the lab brings its own numbering. A dry run makes
            // none at all; it is judged against an empty one.
            qputenv("ZARNEL_PROTOCOL_SEED", "0");
            // Only a dry run with no database file gets a scratch store; every other case opens
            // the store of folder below.
            if (options.dryRun) {
                scratch = std::make_unique<QTemporaryDir>();
                // The scratch store gets the full schema in the temporary folder, which is removed
                // when scratch is destroyed on return.
                store = std::make_unique<Store>(EvaluationTables::fileNameIn(scratch->path()), schema::all());
            }
        }
        if (!store)
            store = EvaluationTables::openStore(folder);
    } catch (const StoreError& e) {
        say(err, e.userText());
        return 1;
    }

    // Declared before the runs, so its destructor erases the progress line on every return that
    // follows.
    TerminalProgress progress(err);
    ImportReport report = importTables(source, *store, options, progress.callback());
    if (report.outcome == ImportReport::Outcome::Stopped) {
        progress.clear();
        say(err, QStringLiteral("%1 linha(s) têm um número que o banco de dados já tem (%2).")
                     .arg(report.clashCount())
                     .arg(report.clashSummary()));
        std::fprintf(err, "Importar as demais linhas e manter as que o banco já tem? [s/N] ");
        std::fflush(err);
        const std::optional<QString> answer = readLine(in);
        // At end of input the prompt's line is closed here, and the missing answer counts as no.
        if (!answer)
            std::fprintf(err, "\n");
        // Only "s" or "sim", in any case, reruns the import; any other answer keeps the Stopped
        // report, which exits with 1.
        if (answer && (answer->compare(QLatin1String("s"), Qt::CaseInsensitive) == 0
                       || answer->compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0)) {
            options.clashes = ClashChoice::Skip;
            report = importTables(source, *store, options, progress.callback());
        }
    }
    progress.clear();
    // For a scratch dry run, the report names the file the store would have in the data folder,
    // not the temporary one.
    if (scratch)
        report.store = file;

    if (json)
        write(out, QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented));
    else
        write(out, report.toText().toUtf8());
    if (report.outcome == ImportReport::Outcome::Refused)
        say(err, report.error);
    // Every other outcome, including a declined Stopped, exits with 1.
    const bool done = report.outcome == ImportReport::Outcome::Imported
                      || report.outcome == ImportReport::Outcome::Simulated;
    return done ? 0 : 1;
}

} // namespace zarnel
