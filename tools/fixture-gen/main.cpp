// fixture-gen: fills zarnel.db with demo catalogues and evaluations.
#include "DemoStore.h"
#include "FixtureGenerator.h"
#include "common/CommandLineInfo.h"
#include "data/EvaluationTables.h"
#include "zarnel_version.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// The %1 placeholder is passed to answerInfoRequest along with the program name.
constexpr const char* kHelp = R"(Uso: %1 [opções]

Preenche um banco com cadastros e avaliações realistas, para demonstrações e
medições de desempenho.

  -d, --home PASTA        pasta de dados com o zarnel.db (padrão: a pasta de
                          dados dos programas)
  --database ENDERECO     grava num servidor PostgreSQL (endereço como o de
                          ZARNEL_DATABASE); sem esta opção grava sempre no
                          zarnel.db da pasta, mesmo com ZARNEL_DATABASE
                          definido
  -n, --evaluations N     número de avaliações (padrão 200)
  --first N               número da primeira avaliação (padrão 1)
  --athletes N            avaliados no cadastro (padrão 60)
  --seed N                semente dos números aleatórios (padrão 2024)
  --demo                  em vez disso, o que a demonstração (scripts/run.sh)
                          usa: os avaliados, grupos e protocolos das sessões
                          de exemplo do capture-sim que faltarem e, num banco
                          sem avaliações, oito avaliações anteriores com massa
                          corporal (RAST e perfil de corrida)
  --help                  mostra esta ajuda e termina
  --version               mostra a versão e termina
)";

} // namespace

int main(int argc, char** argv)
{
    // Answers --help and --version before QCoreApplication exists and returns the status it gives;
    // otherwise execution goes on to normal parsing.
    if (const auto status =
            zarnel::answerInfoRequest(argc, argv, {"fixture-gen", ZARNEL_BUILD_VERSION, kHelp, true}, false))
        return *status;
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills a store with realistic catalogues and evaluations."));
    const QCommandLineOption home({"d", "home"}, "Program folder holding zarnel.db (default: ZARNEL_HOME or this program's folder).", "folder");
    const QCommandLineOption evals({"n", "evaluations"}, "Number of evaluations (default 200).", "count", "200");
    const QCommandLineOption first("first", "Number of the first evaluation (default 1).", "number", "1");
    const QCommandLineOption athletes("athletes", "Athletes in the catalogue (default 60).", "count", "60");
    const QCommandLineOption seed("seed", "Random seed (default 2024).", "seed", "2024");
    const QCommandLineOption demo("demo", "The demo's catalogues and earlier evaluations.");
    const QCommandLineOption database("database", "PostgreSQL server to fill (never taken from ZARNEL_DATABASE).", "address");
    p.addOptions({home, evals, first, athletes, seed, demo, database});
    p.process(app);
    // The demo branch ignores --database and the count options, and it always exits with 0 or 1.
    if (p.isSet(demo)) {
        try {
            // The demo's made-up rows go into the folder's file, never a server.
            zarnel::EvaluationTables db(zarnel::StorePlace::named(p.value(home), QString()));
            const zarnel::DemoCount c = zarnel::fillDemoStore(db);
            std::printf("%s\n", QStringLiteral("Demonstração em %1: %2 avaliados, %3 grupos, %4 protocolos e %5 avaliações "
                                               "acrescentados.")
                                     .arg(db.store().fileName())
                                     .arg(c.athletes)
                                     .arg(c.groups)
                                     .arg(c.protocols)
                                     .arg(c.evaluations)
                                     .toLocal8Bit()
                                     .constData());
        } catch (const zarnel::StoreError& e) {
            // Errors from opening the store and from fillDemoStore both end here with exit status
            // 1.
            std::fprintf(stderr, "fixture-gen: %s\n", qPrintable(e.text()));
            return 1;
        }
        return 0;
    }
    zarnel::FixtureOptions o;
    // One flag for each conversion; any text that fails to parse makes the run stop.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    o.evaluations = p.value(evals).toInt(&ok1);
    o.firstEvaluation = p.value(first).toInt(&ok2);
    o.athletes = p.value(athletes).toInt(&ok3);
    o.seed = p.value(seed).toUInt(&ok4);
    // Zero evaluations is accepted, but there must be at least one athlete; --first may be any
    // integer, and the seed must parse as unsigned. Bad options give exit status 2 and store
    // errors give 1. The groups and protocols counts keep their defaults of 6 and 4.
    if (!ok1 || !ok2 || !ok3 || !ok4 || o.evaluations < 0 || o.athletes < 1) {
        std::fprintf(stderr, "fixture-gen: invalid number in the options\n");
        return 2;
    }
    try {
        // Fake evaluations go only where the command line says: a lab's
        // server named in the environment or the settings is never filled.
        zarnel::EvaluationTables db(zarnel::StorePlace::named(p.value(home), p.value(database)));
        const int rows = zarnel::generateFixture(db.store(), o);
        // The second count is saval rows, reaction rows included.
        std::printf("%d evaluations, %d split rows written to %s\n", o.evaluations, rows,
                    qPrintable(db.store().fileName()));
    } catch (const zarnel::StoreError& e) {
        std::fprintf(stderr, "fixture-gen: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
