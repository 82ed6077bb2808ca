// The store's writers without their windows, as a process of its own that a
// test kills at any moment: recording a test (up to 3000 splits) and
// replacing one, the evaluation editor's header edit and the aggregates
// after it, deleting an evaluation, entering a split's metres, and the
// viewer's observation edit. Every question is answered Yes.
//
//   recording_child FOLDER SEED [--database ADDRESS]
//
// The store is zarnel.db in FOLDER, or the server --database names (never
// one the environment names).
// Output lines: "ready" once the store is open, "op N KIND EVALUATION"
// before each change, "done N" after it.
#include "ChildStore.h"
#include "TestRecorder.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "data/Field.h"
#include "data/Metrics.h"
#include "data/Table.h"
#include "spreadsheet/SheetActions.h"
#include "spreadsheet/SplitEditing.h"
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace zarnel;

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

constexpr int kEvaluations = 12;

// A test whose every split takes 1000 + splits ms: the store's rows say by
// themselves how many splits their evaluation had. One split in twenty has
// no metres, for the split editing to fill in.
void fillTest(TestBuffer& t, int number, int splits, QRandomGenerator& rng)
{
    t.clear();
    t.TestNumber = number;
    t.Protocol = 3;
    t.Day = 13;
    t.Month = 12;
    t.Year = 26;
    t.Group = 1;
    t.Athlete = quint16(1 + number % 5);
    t.IntervalsPerRun = quint8(1 + rng.bounded(10));
    t.LastSensor = quint16(splits);
    t.entries[0].Time = 150 + int(rng.bounded(100));
    double previous = 0;
    for (int i = 1; i <= splits; ++i) {
        SensorEntry& e = t.entries[size_t(i)];
        e.Sensor = quint16(i);
        e.Metres = rng.bounded(20) == 0 ? 0 : quint16(5 + rng.bounded(20));
        e.Time = 1000 + splits;
        const bool first = metrics::startsRun(i, t.IntervalsPerRun);
        const metrics::SplitFigures f = metrics::splitFigures(e.Metres, e.Time, first ? 0 : previous);
        e.Speed = f.ms;
        e.SpeedKmh = f.kmh;
        e.Acceleration = f.acceleration;
        previous = f.ms;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const QString database = test::takeDatabaseArgument(args);
    if (args.size() < 3) {
        say("error usage: recording_child FOLDER SEED [--database ADDRESS]");
        return 2;
    }
    ScriptedDialogs dialogs;
    dialogs.fallback = [](const DialogCall& c) -> QVariant {
        if (c.kind == DialogCall::Input)
            return QStringLiteral("10");
        return int(Yes);
    };
    QRandomGenerator rng(quint32(args[2].toUInt()));
    try {
        EvaluationTables tables(test::childStorePlace(args[1], database));
        Table& maval = tables.maval();
        Table& saval = tables.saval();
        auto state = std::make_unique<CaptureState>();
        RecordingFlags flags;
        TestRecorder recorder(tables, *state, flags);
        recorder.evaluatorName = QStringLiteral("Sim");
        say("ready");
        for (int op = 1;; ++op) {
            const int number = 1 + int(rng.bounded(kEvaluations));
            const int kind = int(rng.bounded(10));
            const bool exists = maval.findKey(number);
            if (kind < 4 || !exists) {
                // A new test or one replacing a stored evaluation.
                const int splits = rng.bounded(3) == 0 ? 3000 : 1 + int(rng.bounded(400));
                fillTest(state->test, number, splits, rng);
                say("op " + QByteArray::number(op) + (exists ? " replace " : " record ") + QByteArray::number(number));
                recorder.recordTest();
                tables.storeChanged();
            } else if (kind < 6) {
                say("op " + QByteArray::number(op) + " header " + QByteArray::number(number));
                // The editor posts the header, then the spreadsheet recomputes
                // the aggregates.
                maval.edit();
                maval.fieldByName(QStringLiteral("Avaliadopesokg")).setValue(50.0 + rng.bounded(5000) / 100.0);
                maval.fieldByName(QStringLiteral("AvaliadoNome")).setValue(QStringLiteral("ATLETA %1").arg(op));
                maval.post();
                metrics::recalcAggregates(maval, saval);
            } else if (kind < 7) {
                say("op " + QByteArray::number(op) + " delete " + QByteArray::number(number));
                deleteEvaluation(maval, saval);
            } else if (kind < 9) {
                // The first split still without metres, as Enter on its row.
                bool found = false;
                for (saval.first(); !saval.eof(); saval.next())
                    if ((found = splitWantsMetres(saval)))
                        break;
                if (!found)
                    continue;
                say("op " + QByteArray::number(op) + " split " + QByteArray::number(number));
                storeSplitMetres(maval, saval, 5 + int(rng.bounded(20)));
            } else {
                say("op " + QByteArray::number(op) + " observation " + QByteArray::number(number));
                maval.edit();
                maval.fieldByName(QStringLiteral("Observacoes")).setValue(QStringLiteral("OBSERVAÇÃO %1").arg(op));
                maval.post();
            }
            say("done " + QByteArray::number(op));
        }
    } catch (const std::exception& e) {
        say("error " + QByteArray(e.what()));
        return 1;
    }
}
