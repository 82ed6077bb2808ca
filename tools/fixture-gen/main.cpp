// fixture-gen: fills zarnel.db with demo catalogues and evaluations.
#include "FixtureGenerator.h"
#include "data/EvaluationTables.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills a store with realistic catalogues and evaluations."));
    p.addHelpOption();
    const QCommandLineOption home({"d", "home"}, "Program folder holding zarnel.db (default: ZARNEL_HOME or this program's folder).", "folder");
    const QCommandLineOption evals({"n", "evaluations"}, "Number of evaluations (default 200).", "count", "200");
    const QCommandLineOption first("first", "Number of the first evaluation (default 1).", "number", "1");
    const QCommandLineOption athletes("athletes", "Athletes in the catalogue (default 60).", "count", "60");
    const QCommandLineOption seed("seed", "Random seed (default 2024).", "seed", "2024");
    p.addOptions({home, evals, first, athletes, seed});
    p.process(app);
    zarnel::FixtureOptions o;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    o.evaluations = p.value(evals).toInt(&ok1);
    o.firstEvaluation = p.value(first).toInt(&ok2);
    o.athletes = p.value(athletes).toInt(&ok3);
    o.seed = p.value(seed).toUInt(&ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4 || o.evaluations < 0 || o.athletes < 1) {
        std::fprintf(stderr, "fixture-gen: invalid number in the options\n");
        return 2;
    }
    try {
        zarnel::EvaluationTables db(p.value(home));
        const int rows = zarnel::generateFixture(db.store(), o);
        std::printf("%d evaluations, %d split rows written to %s\n", o.evaluations, rows,
                    qPrintable(db.store().fileName()));
    } catch (const zarnel::StoreError& e) {
        std::fprintf(stderr, "fixture-gen: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
