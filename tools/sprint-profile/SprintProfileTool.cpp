/*
 * Runs the sprint-profile command. It parses and checks the command line, finds the data folder
 * and its zarnel.db, and reads the air settings. It then profiles one evaluation, one athlete's
 * evaluations or all of them, streaming each result to out. Every argument and lookup check runs
 * before the Output buffer for the report exists, so a rejected command writes nothing to out,
 * only a message to err, with status 2 for the command line and 1 for the folder, store or record.
 * The JSON branch splits an empty report envelope around its evaluation list, so evaluations are
 * written one by one as the reader visits them.
 */
#include "SprintProfileTool.h"
#include "AirSettings.h"
#include "ProfileReader.h"
#include "ProfileReport.h"
#include "common/ProgramFolder.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

namespace zarnel::profile {

namespace {

// Buffers bytes for a FILE stream and writes them once more than 64 KiB (1 << 16 bytes) gather, or
// on flush. Because the destructor flushes, leaving the scope that holds it, by return or by
// exception, still writes whatever was buffered.
class Output {
public:
    explicit Output(std::FILE* f) : f_(f) {}
    ~Output() { flush(); }
    void write(const QString& text)
    {
        // Text is stored as UTF-8, so the 64 KiB threshold counts encoded bytes, not characters.
        buffer_ += text.toUtf8();
        if (buffer_.size() > (1 << 16))
            flush();
    }
    void write(const QByteArray& bytes)
    {
        buffer_ += bytes;
        if (buffer_.size() > (1 << 16))
            flush();
    }
    void flush()
    {
        // An empty buffer writes nothing, but fflush still runs so earlier writes reach the
        // stream.
        if (!buffer_.isEmpty())
            std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), f_);
        buffer_.clear();
        std::fflush(f_);
    }

private:
    std::FILE* f_;
    QByteArray buffer_;
};

void say(std::FILE* err, const QString& text)
{
    // Every message to err carries the sprint-profile prefix and ends its own line.
    std::fprintf(err, "sprint-profile: %s\n", text.toUtf8().constData());
}

bool positiveNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

int runSprintProfile(const QStringList& args, std::FILE* out, std::FILE* err)
{
    // The parser's options fill help, home, model and json; which evaluations to show comes from
    // exactly one of evaluation, athlete or all.
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Perfil de sprint das avaliações gravadas: modelo mono-exponencial (MSS, tau, MAC, PMAX) de cada "
        "corrida e, com a massa corporal, o perfil força-velocidade horizontal (F0, V0, Pmax). Imprime uma "
        "tabela separada por tabulações (uma linha por corrida) ou JSON. Altura, temperatura, pressão e "
        "vento vêm das configurações \"Altura\", \"Temperatura\", \"Pressao\" e \"Vento\" da seção "
        "\"Parametros\"."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("Pasta do programa com zarnel.db (padrão: ZARNEL_HOME ou a pasta deste programa)."),
                                  QStringLiteral("pasta"));
    const QCommandLineOption evaluation(QStringLiteral("evaluation"), QStringLiteral("Número da avaliação."),
                                        QStringLiteral("N"));
    const QCommandLineOption athlete(QStringLiteral("athlete"),
                                     QStringLiteral("Número do avaliado: todas as suas avaliações."), QStringLiteral("N"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Todas as avaliações gravadas."));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("Modelo: simples (MSS, tau) ou correcao (com correção de tempo). "
                                                  "Padrão: simples."),
                                   QStringLiteral("simples|correcao"), QStringLiteral("simples"));
    const QCommandLineOption asJson(QStringLiteral("json"), QStringLiteral("Imprime JSON em vez da tabela."));
    p.addOptions({help, home, evaluation, athlete, all, model, asJson});

    // QCommandLineParser::parse takes the first element as the program name, and args arrive
    // without one, so a name is put in front.
    QStringList argv = args;
    argv.prepend(QStringLiteral("sprint-profile"));
    if (!p.parse(argv)) {
        say(err, p.errorText() + QStringLiteral(" (--help para ajuda)"));
        return 2;
    }
    if (p.isSet(help)) {
        Output o(out);
        // Qt's own usage line names the executable's path and "[options]".
        QString text = p.helpText();
        // Qt's help text is kept from its first newline on, so only its first line is swapped for
        // this usage line.
        text = QStringLiteral("Uso: sprint-profile [--home PASTA] (--evaluation N | --athlete N | --all) "
                              "[--model simples|correcao] [--json]")
               + text.mid(text.indexOf(QLatin1Char('\n')));
        o.write(text.replace(QStringLiteral("Options:"), QStringLiteral("Opções:")));
        return 0;
    }
    if (!p.positionalArguments().isEmpty()) {
        say(err, QStringLiteral("argumento não reconhecido: %1 (--help para ajuda)").arg(p.positionalArguments().first()));
        return 2;
    }
    // Counts the selection options that are set; none, or two such as --evaluation 3 --all, ends
    // here with status 2.
    const int chosen = int(p.isSet(evaluation)) + int(p.isSet(athlete)) + int(p.isSet(all));
    if (chosen != 1) {
        say(err, QStringLiteral("informe uma, e só uma, de --evaluation N, --athlete N ou --all (--help para ajuda)"));
        return 2;
    }
    // The option's default makes a missing --model mean simples; any value other than the two
    // names is refused.
    Variant variant = Variant::Simple;
    const QString modelText = p.value(model);
    if (modelText == QLatin1String("correcao"))
        variant = Variant::TimeCorrection;
    else if (modelText != QLatin1String("simples")) {
        say(err, QStringLiteral("modelo desconhecido \"%1\": use simples ou correcao").arg(modelText));
        return 2;
    }
    // number serves both --evaluation and --athlete, which works because the check above lets only
    // one of them be set.
    int number = 0;
    if (p.isSet(evaluation) && !positiveNumber(p.value(evaluation), number)) {
        say(err, QStringLiteral("número de avaliação inválido: \"%1\"").arg(p.value(evaluation)));
        return 2;
    }
    if (p.isSet(athlete) && !positiveNumber(p.value(athlete), number)) {
        say(err, QStringLiteral("número de avaliado inválido: \"%1\"").arg(p.value(athlete)));
        return 2;
    }

    // A tool that only reads never creates a store where there is none.
    const QString folder = p.isSet(home) ? p.value(home) : programFolder();
    if (!QFileInfo(folder).isDir()) {
        say(err, QStringLiteral("a pasta \"%1\" não existe").arg(folder));
        return 1;
    }
    const QString file = EvaluationTables::fileNameIn(folder);
    // A missing file and a zero-byte file both count as having no evaluations.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        say(err, QStringLiteral("não há avaliações gravadas em \"%1\" (falta zarnel.db)").arg(QDir::toNativeSeparators(folder)));
        return 1;
    }

    // Warnings from the air settings go to err but do not stop the run.
    const AirSettings settings = readAirSettings();
    for (const QString& w : settings.warnings)
        say(err, w);

    try {
        // The file checked above, never a server the environment names.
        EvaluationTables db(StorePlace::file(folder), false);
        ProfileReader reader(db.store());
        // The single evaluation and the athlete are looked up before Output is made, so a missing
        // record leaves out untouched.
        std::optional<EvaluationData> single;
        if (p.isSet(evaluation)) {
            single = reader.evaluation(number);
            if (!single) {
                say(err, QStringLiteral("avaliação %1 não encontrada").arg(number));
                return 1;
            }
        }
        if (p.isSet(athlete) && !db.avaliados().lookup(number)) {
            say(err, QStringLiteral("avaliado %1 não encontrado").arg(number));
            return 1;
        }

        Output o(out);
        const bool json = p.isSet(asJson);
        QByteArray tail;
        bool first = true;
        if (json) {
            // Streamed: the envelope's text around the evaluations one by one.
            const QByteArray envelope =
                QJsonDocument(reportJson(variant, settings.air, QJsonArray{})).toJson(QJsonDocument::Compact);
            const QByteArray list = QByteArrayLiteral("\"avaliacoes\":[");
            const qsizetype cut = envelope.indexOf(list) + list.size();
            o.write(envelope.left(cut));
            tail = envelope.mid(cut) + '\n';
        } else {
            o.write(ProfileTable::header());
        }
        // Profiles one evaluation with the chosen variant and air values. In JSON a comma precedes
        // every item but the first, so three evaluations come out as a,b,c.
        auto visit = [&](const EvaluationData& d) {
            const EvaluationProfile profile = profileEvaluation(d, variant, settings.air);
            if (!json) {
                o.write(ProfileTable::lines(profile));
                return;
            }
            if (!first)
                o.write(QByteArrayLiteral(","));
            first = false;
            o.write(QJsonDocument(profileJson(profile)).toJson(QJsonDocument::Compact));
        };
        // Exactly one selection option passed the check above, so exactly one of these branches
        // runs.
        if (single)
            visit(*single);
        else if (p.isSet(athlete))
            reader.athlete(number, visit);
        else
            reader.all(visit);
        o.write(tail);
        return 0;
    } catch (const Error& e) {
        say(err, e.userText());
        return 1;
    }
}

} // namespace zarnel::profile
