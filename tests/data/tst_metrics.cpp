// Split, accumulated and aggregate figures of an evaluation.
#include "DataFixture.h"
#include "data/Metrics.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
double f(Table& t, const char* name) { return t.fieldByName(name).asFloat(); }
}

class MetricsTest : public QObject {
    Q_OBJECT
private slots:
    // Worked figures: 10 m in 2000 ms is 5 m/s or 18 km/h, with acceleration 5 / 2 s = 2.5; the
    // next split, 10 m in 1000 ms, is 10 m/s with (10 − 5) / 1 s = 5.
    void splitAndAccumulated()
    {
        // 2 splits per run, 10 m each, 2000/1000/2000/1000 ms
        const int times[] = {2000, 1000, 2000, 1000};
        const double speeds[] = {5, 10, 5, 10};
        const double accs[] = {2.5, 5, 2.5, 5};
        metrics::Accumulated acc;
        double prev = 0;
        for (int i = 1; i <= 4; ++i) {
            // With two splits per run, splits 1 and 3 start a run, so their acceleration is taken
            // from a previous speed of 0 and the accumulation restarts.
            const bool first = metrics::startsRun(i, 2);
            const auto s = metrics::splitFigures(10, times[i - 1], first ? 0 : prev);
            QCOMPARE(s.ms, speeds[i - 1]);
            QCOMPARE(s.kmh, 3.6 * speeds[i - 1]);
            QCOMPARE(s.acceleration, accs[i - 1]);
            acc = metrics::accumulate(first, 10, times[i - 1], s, acc);
            prev = s.ms;
            // After run one: 20 m in 3000 ms gives 20 / 3 = 6.6667 m/s, times 3.6 is 24 km/h, and
            // 6.6667 / 3 s = 2.2222.
            if (i == 2) {
                QCOMPARE(acc.metres, 20);
                QCOMPARE(acc.timeMs, 3000);
                QVERIFY(qAbs(acc.ms - 6.6667) < 1e-4);
                QVERIFY(qAbs(acc.kmh - 24.0) < 1e-9);
                QVERIFY(qAbs(acc.acceleration - 2.2222) < 1e-4);
            }
            // Split 3 starts run two, so the totals hold only its own 10 m and 2000 ms.
            if (i == 3) {
                QCOMPARE(acc.metres, 10);
                QCOMPARE(acc.timeMs, 2000);
            }
        }
    }

    // A zero time must give zero instead of dividing; accumulating zero metres over zero
    // milliseconds flags both averages as failed and leaves the speed 0.
    void divisionsByZeroGiveZero()
    {
        const auto s = metrics::splitFigures(10, 0, 3);
        QCOMPARE(s.ms, 0.0);
        QCOMPARE(s.acceleration, 0.0);
        metrics::Accumulated prev;
        const auto a = metrics::accumulate(false, 0, 0, s, prev);
        QVERIFY(a.msFailed);
        QVERIFY(a.accFailed);
        QCOMPARE(a.ms, 0.0);
    }

    void aggregatesOfTheExample()
    {
        DataFixture fx;
        fx.addEvaluation(7, 2, 180, {{10, 2000}, {10, 1000}, {10, 2000}, {10, 1000}});
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(7));
        QVERIFY(metrics::recalcAggregates(m, fx.db->saval()).isEmpty());
        QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), 40);
        // 6180 is the 6000 ms of the four splits plus the 180 ms reaction time passed to
        // addEvaluation.
        QCOMPARE(m.fieldByName("Tempototal").asInteger(), 6180);
        QCOMPARE(m.fieldByName("Qtdcorridas").asInteger(), 2);
        QCOMPARE(f(m, "Velocidademaxima"), 10.0);
        QCOMPARE(f(m, "Velocidademinima"), 5.0);
        // 7.5 is the mean of the split speeds 5, 10, 5, 10, and 27 km/h is 7.5 × 3.6; 3.75 is
        // likewise the mean of the accelerations 2.5, 5, 2.5, 5.
        QCOMPARE(f(m, "Velocidademedia"), 7.5);
        QCOMPARE(f(m, "Kmhmax"), 36.0);
        QCOMPARE(f(m, "kmhmin"), 18.0);
        QCOMPARE(f(m, "kmhmed"), 27.0);
        QCOMPARE(f(m, "Aceleracaomaxima"), 5.0);
        QCOMPARE(f(m, "Aceleracaominima"), 2.5);
        QCOMPARE(f(m, "Aceleracaomedia"), 3.75);
        // 50 matches (10 − 5) / 10 × 100 from the fastest and slowest split speeds, as the fatigue
        // cases below also do.
        QCOMPARE(f(m, "fadiga"), 50.0);
        // Recalculation leaves the detail table at its end.
        QVERIFY(fx.db->saval().eof());
        // stored, not only in memory
        EvaluationTables other(fx.home.path());
        QVERIFY(other.maval().findKey(7));
        QCOMPARE(other.maval().fieldByName("fadiga").asFloat(), 50.0);
    }

    void reactionRowOnly()
    {
        DataFixture fx;
        fx.addEvaluation(3, 1, 200, {});
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(3));
        const QString caption = QStringLiteral("Erro - Teste 3");
        // An evaluation with no splits has only its reaction time, so three averages cannot be
        // computed; the warnings must come in this order, each captioned with the evaluation
        // number.
        const QList<metrics::Warning> expected{
            {caption, QStringLiteral("Erro ao calcular Aceleração Média! Valor ficará zerado.")},
            {caption, QStringLiteral("Erro ao calcular Velocidade Média! Valor ficará zerado.")},
            {caption, QStringLiteral("Erro ao calcular Fadiga! Valor ficará zerado.")}};
        QCOMPARE(metrics::recalcAggregates(m, fx.db->saval()), expected);
        QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), 0);
        QCOMPARE(m.fieldByName("Tempototal").asInteger(), 200);
        QCOMPARE(m.fieldByName("Qtdcorridas").asInteger(), 0);
        for (const char* n : {"Velocidademaxima", "Velocidademinima", "Aceleracaomaxima", "Aceleracaominima",
                              "Aceleracaomedia", "Velocidademedia", "fadiga"})
            QCOMPARE(f(m, n), 0.0);
    }

    void fatigue_data()
    {
        QTest::addColumn<QList<int>>("metres");
        QTest::addColumn<double>("fadiga");
        // A 0 m split in 1000 ms has speed 0, so fatigue reaches 100, while equal speeds give 0.
        QTest::newRow("zero metres split") << QList<int>{10, 0, 10} << 100.0;
        QTest::newRow("equal speeds") << QList<int>{10, 10, 10} << 0.0;
    }
    void fatigue()
    {
        QFETCH(QList<int>, metres);
        QFETCH(double, fadiga);
        DataFixture fx;
        QList<QPair<int, int>> splits;
        for (int m : metres)
            splits << qMakePair(m, 1000);
        fx.addEvaluation(1, 3, 0, splits);
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(1));
        QVERIFY(metrics::recalcAggregates(m, fx.db->saval()).isEmpty());
        QCOMPARE(f(m, "fadiga"), fadiga);
    }
};

QObject* makeMetricsTest() { return new MetricsTest; }
#include "tst_metrics.moc"
