// The sprint model and the force-velocity profile: recovery of known
// parameters, the runs taken from stored splits, and the runs refused.
#include "AirSettings.h"
#include "EvaluationProfile.h"
#include "ForceVelocity.h"
#include "SprintModel.h"
#include <QTest>
#include <cmath>

using namespace zarnel::profile;

namespace {

// Relative error, so `want` must be nonzero; callers with an expected zero compare absolutely
// instead.
double relative(double got, double want) { return std::abs(got - want) / std::abs(want); }

// Gate times of a sprint with known parameters; offset is what the fit's
// correction has to add back (a start gate that broke late gives times
// that are too short by it).
std::vector<Gate> gatesFrom(double mss, double mac, double offset, std::initializer_list<double> distances)
{
    std::vector<Gate> g;
    for (double d : distances)
        g.push_back({d, modelTime(d, mss, mss / mac) - offset});
    return g;
}

// Stored splits (whole metres and milliseconds) of one or more runs.
std::vector<StoredSplit> stored(std::initializer_list<std::pair<int, int>> splits, int reactionMs = 0)
{
    std::vector<StoredSplit> rows;
    // A reaction row is stored with `Sequencia` 0 and 0 m, ahead of the splits numbered from 1.
    if (reactionMs)
        rows.push_back({0, 0, reactionMs});
    int seq = 1;
    for (const auto& [m, ms] : splits)
        rows.push_back({seq++, m, ms});
    return rows;
}

} // namespace

class ModelTest : public QObject {
    Q_OBJECT
private slots:
    // `modelDistance` and `modelTime` must undo each other to 1e-12 over times from 0.05 s to 20
    // s, with MSS 10 and tau 10/9.
    void timeInvertsDistance()
    {
        for (double t : {0.05, 0.5, 1.0, 3.0, 7.5, 20.0}) {
            const double d = modelDistance(t, 10.0, 10.0 / 9.0);
            QVERIFY2(std::abs(modelTime(d, 10.0, 10.0 / 9.0) - t) < 1e-12, qPrintable(QString::number(t)));
        }
        QCOMPARE(modelTime(0, 10, 1), 0.0);
        // A zero MSS or a negative tau yields NaN rather than a figure.
        QVERIFY(std::isnan(modelTime(10, 0, 1)));
        QVERIFY(std::isnan(modelTime(10, 10, -1)));
    }

    // Each row gives a variant, the true MSS, MAC, start-gate offset and gate distances. Offset
    // 0.2 is a gate that broke late and -0.2 one that broke early. The two-gate and three-gate
    // rows leave the fewest gates each variant can take.
    void recovery_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<double>("mss");
        QTest::addColumn<double>("mac");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QList<double>>("distances");
        const QList<double> fiveGates{10, 20, 30, 40, 50};
        QTest::newRow("simples, 10..50 m") << int(Variant::Simple) << 10.0 << 9.0 << 0.0 << fiveGates;
        QTest::newRow("correção, 10..50 m, sem atraso") << int(Variant::TimeCorrection) << 10.0 << 9.0 << 0.0 << fiveGates;
        QTest::newRow("correção, 10..50 m, atraso de 0,2 s") << int(Variant::TimeCorrection) << 10.0 << 9.0 << 0.2 << fiveGates;
        QTest::newRow("correção, 10..50 m, adiantado 0,2 s") << int(Variant::TimeCorrection) << 10.0 << 9.0 << -0.2 << fiveGates;
        QTest::newRow("simples, 5/10/20/30 m, juvenil") << int(Variant::Simple) << 7.8 << 6.1 << 0.0
                                                        << QList<double>{5, 10, 20, 30};
        QTest::newRow("simples, duas portas") << int(Variant::Simple) << 9.2 << 8.4 << 0.0 << QList<double>{10, 20};
        QTest::newRow("correção, três portas, atraso de 0,2 s") << int(Variant::TimeCorrection) << 9.2 << 8.4 << 0.2
                                                                << QList<double>{10, 20, 30};
    }
    void recovery()
    {
        QFETCH(int, variant);
        QFETCH(double, mss);
        QFETCH(double, mac);
        QFETCH(double, offset);
        QFETCH(QList<double>, distances);
        std::vector<Gate> gates;
        for (double d : distances)
            gates.push_back({d, modelTime(d, mss, mss / mac) - offset});
        const ModelFit fit = fitModel(gates, Variant(variant));
        QVERIFY2(fit.ok, qPrintable(fit.reason));
        // Tau is MSS/MAC, e.g. 10/9 ≈ 1.111 s for the first rows.
        const double tau = mss / mac;
        qInfo("recovery %s: MSS %.12f (rel %.1e) tau %.12f (rel %.1e) MAC %.12f (rel %.1e) PMAX %.12f offset %.12f "
              "iterations %d",
              QTest::currentDataTag(), fit.mss, relative(fit.mss, mss), fit.tau, relative(fit.tau, tau), fit.mac,
              relative(fit.mac, mac), fit.pmax, fit.timeOffset, fit.iterations);
        QVERIFY(relative(fit.mss, mss) < 1e-6);
        QVERIFY(relative(fit.tau, tau) < 1e-6);
        QVERIFY(relative(fit.mac, mac) < 1e-6);
        // Pmax per kilogram is MSS·MAC/4, e.g. 10·9/4 = 22.5.
        QVERIFY(relative(fit.pmax, mss * mac / 4) < 1e-6);
        // With no offset the relative error would divide by zero, so an absolute bound is used.
        if (offset != 0)
            QVERIFY(relative(fit.timeOffset, offset) < 1e-6);
        else
            QVERIFY(std::abs(fit.timeOffset) < 1e-6);
        QVERIFY(std::abs(fit.maxResidual) < 1e-9);
        QCOMPARE(fit.gates, int(distances.size()));
        // When gates equal the parameter count the fit passes through every point, so no residual
        // error can be estimated.
        if (distances.size() == parameterCount(Variant(variant)))
            QVERIFY(std::isnan(fit.rse)); // no degrees of freedom left
        else
            QVERIFY(fit.rse < 1e-9);
    }

    // The simple model cannot absorb a late start gate: it fits worse than
    // the corrected one on the same times, and says so in its residuals.
    void lateStartNeedsTheCorrection()
    {
        const auto gates = gatesFrom(10, 9, 0.2, {10, 20, 30, 40, 50});
        const ModelFit simple = fitModel(gates, Variant::Simple);
        const ModelFit corrected = fitModel(gates, Variant::TimeCorrection);
        QVERIFY(simple.ok && corrected.ok);
        // Without the correction, MAC misses by more than 5%.
        QVERIFY(relative(simple.mac, 9) > 0.05);
        QVERIFY(simple.rse > 1e-3);
        QVERIFY(corrected.rse < 1e-9);
    }

    // Whole milliseconds as stored still give the parameters closely.
    void storedMillisecondsFitClosely()
    {
        std::vector<StoredSplit> rows;
        double before = 0;
        int seq = 1;
        // Five 10 m splits, each a rounded cumulative time minus the stored running total, as
        // `modelSplits` does.
        for (double d : {10.0, 20.0, 30.0, 40.0, 50.0}) {
            const double t = modelTime(d, 10, 10.0 / 9.0);
            rows.push_back({seq++, 10, int(std::lround((t - before) * 1000))});
            before += rows.back().milisegundos / 1000.0;
        }
        EvaluationData data;
        // `npontos` 5 with five splits makes one run.
        data.npontos = 5;
        data.splits = rows;
        data.massKg = 75;
        const EvaluationProfile p = profileEvaluation(data, Variant::Simple, AirConditions{});
        QCOMPARE(p.runs.size(), size_t(1));
        QVERIFY(p.runs[0].ok());
        // Tolerances are looser than exact recovery because splits are whole milliseconds; the
        // residual stays within 1 ms.
        QVERIFY(relative(p.runs[0].model.mss, 10) < 2e-3);
        QVERIFY(relative(p.runs[0].model.mac, 9) < 1e-2);
        QVERIFY(std::abs(p.runs[0].model.maxResidual) <= 0.001);
    }

    void runsOfAnEvaluation()
    {
        // Reaction row, then two runs of three 10 m splits; the reaction time
        // plays no part and each run starts again from the start gate.
        const auto rows = stored({{10, 1900}, {10, 1100}, {10, 1000}, {10, 1950}, {10, 1150}, {10, 1040}}, 9999);
        // `npontos` 3 cuts the six split rows into two runs; the reaction row is not a split.
        const EvaluationRuns runs = splitRuns(3, rows, Variant::Simple);
        QVERIFY(runs.reason.isEmpty());
        QCOMPARE(runs.runs.size(), size_t(2));
        QCOMPARE(runs.runs[1].run, 2);
        // Run 2 begins at `Sequencia` 4, since the reaction row at 0 takes no place.
        QCOMPARE(runs.runs[1].firstSequencia, 4);
        QCOMPARE(runs.runs[1].gates.size(), size_t(3));
        QCOMPARE(runs.runs[1].gates[0].distance, 10.0);
        // Gate times restart per run: the first gate of run 2 is its own 1950 ms.
        QCOMPARE(runs.runs[1].gates[0].time, 1.95);
        QCOMPARE(runs.runs[1].gates[2].distance, 30.0);
        // 1950 + 1150 + 1040 = 4140 ms, i.e. 4.14 s at 30 m.
        QCOMPARE(runs.runs[1].gates[2].time, 4.14);
        // Mean speed of a split at the middle of its time.
        QCOMPARE(runs.runs[0].speeds[1].midTime, (1.9 + 3.0) / 2);
        QCOMPARE(runs.runs[0].speeds[1].speed, 10 / 1.1);
        // The same run with no reaction row gives the same gate time, which shows the reaction
        // time is left out.
        const EvaluationRuns same = splitRuns(3, stored({{10, 1900}, {10, 1100}, {10, 1000}}), Variant::Simple);
        QCOMPARE(same.runs[0].gates[2].time, runs.runs[0].gates[2].time);
    }

    // Each row is one evaluation and the reason it must yield. `run` 0 means the whole evaluation
    // is refused; otherwise it is the 1-based run whose fit is refused.
    void badRuns_data()
    {
        QTest::addColumn<int>("npontos");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QList<int>>("metres");
        QTest::addColumn<QList<int>>("millis");
        QTest::addColumn<int>("run");       // 0: the evaluation's own reason
        QTest::addColumn<QString>("reason");
        const int s = int(Variant::Simple);
        const int c = int(Variant::TimeCorrection);
        QTest::newRow("uma parcial") << 1 << s << QList<int>{10} << QList<int>{1900} << 0
                                     << "a avaliação tem 1 parcial por corrida; o modelo precisa de pelo menos duas";
        QTest::newRow("sem parciais") << 2 << s << QList<int>{} << QList<int>{} << 0
                                      << "a avaliação não tem parciais";
        // 10 m in 1.5 s is 6.67 m/s and in 1.6 s 6.25 m/s, so speed falls and the run is refused.
        QTest::newRow("velocidade cai") << 2 << s << QList<int>{10, 10} << QList<int>{1500, 1600} << 1
                                        << "a velocidade não aumenta da primeira parcial (6,67 m/s) para a segunda (6,25 m/s)";
        // Equal speeds are refused as well, not only falling ones.
        QTest::newRow("velocidade igual") << 3 << s << QList<int>{10, 10, 10} << QList<int>{1500, 1500, 1400} << 1
                                          << "a velocidade não aumenta da primeira parcial (6,67 m/s) para a segunda (6,67 m/s)";
        QTest::newRow("0 ms") << 3 << s << QList<int>{10, 10, 10} << QList<int>{1900, 0, 1000} << 1
                              << "a parcial 2 tem 0 ms";
        QTest::newRow("0 m") << 3 << s << QList<int>{10, 0, 10} << QList<int>{1900, 1100, 1000} << 1
                             << "a parcial 2 tem 0 m";
        QTest::newRow("tempo negativo") << 2 << s << QList<int>{10, 10} << QList<int>{1900, -5} << 1
                                        << "a parcial 2 tem -5 ms";
        // Speed rising as under a constant acceleration never levels off.
        QTest::newRow("não converge") << 5 << s << QList<int>{10, 10, 10, 10, 10}
                                      << QList<int>{3162, 1310, 1005, 848, 746} << 1
                                      << "o ajuste não convergiu: a velocidade não se estabiliza nas parciais medidas";
        // Two splits suffice for the simple model but not with the time correction.
        QTest::newRow("correção com duas parciais") << 2 << c << QList<int>{10, 10} << QList<int>{1900, 1100} << 1
                                                    << "o modelo com correção de tempo precisa de pelo menos três parciais por corrida";
        // Five splits at three per run leave run 2 with only two.
        QTest::newRow("corrida incompleta") << 3 << s << QList<int>{10, 10, 10, 10, 10}
                                            << QList<int>{1900, 1100, 1000, 1900, 1100} << 2
                                            << "corrida incompleta: 2 de 3 parciais";
    }
    void badRuns()
    {
        QFETCH(int, npontos);
        QFETCH(int, variant);
        QFETCH(QList<int>, metres);
        QFETCH(QList<int>, millis);
        QFETCH(int, run);
        QFETCH(QString, reason);
        EvaluationData data;
        data.npontos = npontos;
        data.massKg = 70;
        // Sequences start at 1 with no reaction row.
        for (int i = 0; i < metres.size(); ++i)
            data.splits.push_back({i + 1, metres[i], millis[i]});
        const EvaluationProfile p = profileEvaluation(data, Variant(variant), AirConditions{});
        // A refused evaluation has no runs and so no best run.
        if (run == 0) {
            QCOMPARE(p.reason, reason);
            QVERIFY(p.runs.empty());
            QVERIFY(!p.bestRun());
            return;
        }
        QVERIFY(p.reason.isEmpty());
        QVERIFY(int(p.runs.size()) >= run);
        // `run` is 1-based and the list is 0-based.
        const RunProfile& r = p.runs[size_t(run - 1)];
        QVERIFY(!r.ok());
        QCOMPARE(r.model.reason, reason);
        QCOMPARE(r.model.mss, 0.0); // never a made-up figure
        QVERIFY(!r.fv.ok);
        // The other runs are not held back by a bad one.
        for (const RunProfile& other : p.runs)
            if (other.run != run)
                QVERIFY2(other.ok(), qPrintable(other.model.reason));
    }

    void forceVelocityWithoutAirIsExact()
    {
        // No air: F = m MAC (1 - v/MSS), a straight line through F0 and MSS.
        AirConditions vacuum;
        // Zero pressure removes air drag, leaving the straight line.
        vacuum.pressure = 0;
        const ForceVelocityProfile fv = forceVelocity(10, 10.0 / 9.0, 75, vacuum);
        QVERIFY(fv.ok);
        // F0 = 75 kg · 9 m/s² = 675 N; relative F0 is 9, Pmax is 675·10/4 = 1687.5 W (22.5 W/kg),
        // and the slope is -9/10 = -0.9.
        QVERIFY(relative(fv.f0, 75 * 9) < 1e-9);
        QVERIFY(relative(fv.f0Relative, 9) < 1e-9);
        QVERIFY(relative(fv.v0, 10) < 1e-9);
        QVERIFY(relative(fv.pmax, 75 * 9 * 10 / 4.0) < 1e-9);
        QVERIFY(relative(fv.pmaxRelative, 22.5) < 1e-9);
        QVERIFY(relative(fv.slope, -0.9) < 1e-9);
    }

    void forceVelocityWithAir()
    {
        // 25 °C, 760 mmHg: 1,293 × 273/298.
        QVERIFY(relative(airDensity(25, 760), 1.293 * 273.0 / 298.0) < 1e-12);
        QVERIFY(relative(frontalArea(1.75, 75), 0.2025 * std::pow(1.75, 0.725) * std::pow(75, 0.425) * 0.266) < 1e-12);
        const ForceVelocityProfile still = forceVelocity(10, 10.0 / 9.0, 75, AirConditions{});
        QVERIFY(still.ok);
        // The air adds force at speed: V0 and Pmax grow, F0 barely moves
        // (the line through a slightly curved relation).
        QVERIFY(relative(still.dragFactor, 0.5 * airDensity(25, 760) * frontalArea(1.75, 75) * 0.9) < 1e-12);
        QVERIFY(still.v0 > 10.3 && still.v0 < 10.5);
        QVERIFY(still.f0 > 75 * 9 * 0.98 && still.f0 < 75 * 9);
        QVERIFY(still.pmax > 75 * 22.5);
        AirConditions headwind;
        // Wind -3 raises V0 above still air and +3 lowers it.
        headwind.wind = -3;
        const ForceVelocityProfile against = forceVelocity(10, 10.0 / 9.0, 75, headwind);
        QVERIFY(against.v0 > still.v0);
        AirConditions tailwind;
        tailwind.wind = 3;
        QVERIFY(forceVelocity(10, 10.0 / 9.0, 75, tailwind).v0 < still.v0);
        // A mass of 0 is refused with a reason rather than giving zero forces.
        const ForceVelocityProfile noMass = forceVelocity(10, 10.0 / 9.0, 0, AirConditions{});
        QVERIFY(!noMass.ok);
        QCOMPARE(noMass.reason, QStringLiteral("sem massa corporal (Kg) na avaliação"));
    }

    void airSettings()
    {
        // Empty text gives the defaults of 1.75 m, 25 °C, 760 mmHg and no wind, with no warnings.
        const AirSettings defaults = parseAirSettings({}, {}, {}, {});
        QVERIFY(defaults.warnings.isEmpty());
        QCOMPARE(defaults.air.height, 1.75);
        QCOMPARE(defaults.air.temperature, 25.0);
        QCOMPARE(defaults.air.pressure, 760.0);
        QCOMPARE(defaults.air.wind, 0.0);
        // Comma or point decimals are both read, and surrounding spaces are ignored.
        const AirSettings typed = parseAirSettings(QStringLiteral("1,82"), QStringLiteral(" 18.5 "),
                                                   QStringLiteral("700"), QStringLiteral("-1,5"));
        QVERIFY(typed.warnings.isEmpty());
        QCOMPARE(typed.air.height, 1.82);
        QCOMPARE(typed.air.temperature, 18.5);
        QCOMPARE(typed.air.pressure, 700.0);
        QCOMPARE(typed.air.wind, -1.5);
        // Each bad value falls back to its default and adds one warning, in field order. 182 is
        // outside 1 to 2.5 m, and text without a number fails to parse.
        const AirSettings bad = parseAirSettings(QStringLiteral("182"), QStringLiteral("quente"), {}, {});
        QCOMPARE(bad.air.height, 1.75);
        QCOMPARE(bad.air.temperature, 25.0);
        QCOMPARE(bad.warnings, QStringList({
            QStringLiteral("Configuração \"Altura\" inválida (\"182\"): fora de 1 a 2,5 m; usado 1,75 m."),
            QStringLiteral("Configuração \"Temperatura\" inválida (\"quente\"): não é um número (vírgula ou ponto decimal, sem unidade); "
                           "usado 25 °C."),
        }));
        // The description uses comma decimals, e.g. 1,82 m and -1,5 m/s.
        QCOMPARE(describeAir(typed.air), QStringLiteral("Ambiente: 1,82 m; 18,5 °C; 700 mmHg; vento -1,5 m/s"));
    }
};

// Returns a new object that the caller owns; `main` wraps it in a `unique_ptr`.
QObject* makeModelTest() { return new ModelTest; }

#include "tst_model.moc"
