#pragma once
// The evaluations of a store as the checks after a crash or a fuzzed input
// read them: each one's stored aggregates and its split rows, and whether
// those aggregates are the ones its splits give. Header only, so the fuzz
// targets can use it without the test support library.
#include "data/Metrics.h"
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <cmath>
#include <map>

namespace zarnel::test {

struct StoredEvaluation {
    int npontos = 0;
    std::map<QString, double> figures; // maval's aggregate fields by name
    QList<metrics::SplitRow> rows;     // saval's rows in Sequencia order
};

struct StoredEvaluations {
    std::map<int, StoredEvaluation> byNumber;
    int orphanSplits = 0; // saval rows whose evaluation is not in maval
};

inline const char* const kAggregateFields[] = {
    "Distanciatotal", "Tempototal", "Qtdcorridas", "Velocidademaxima", "Velocidademinima", "Velocidademedia",
    "Aceleracaomaxima", "Aceleracaominima", "Aceleracaomedia", "Kmhmax", "kmhmin", "kmhmed", "fadiga"};

// Reads both tables; the caller holds a read transaction if it wants them
// as of one moment.
inline StoredEvaluations readStoredEvaluations(const QSqlDatabase& db)
{
    StoredEvaluations out;
    QSqlQuery q(db);
    QString columns = QStringLiteral("Avaliacao, Npontos");
    for (const char* f : kAggregateFields)
        columns += QStringLiteral(", ") + QLatin1String(f);
    q.exec(QStringLiteral("SELECT %1 FROM maval").arg(columns));
    while (q.next()) {
        StoredEvaluation& s = out.byNumber[q.value(0).toInt()];
        s.npontos = q.value(1).toInt();
        int i = 2;
        for (const char* f : kAggregateFields)
            s.figures[QLatin1String(f)] = q.value(i++).toDouble();
    }
    q.exec(QStringLiteral("SELECT Avaliacao, Sequencia, Metros, Milisegundos, Ms, Aceleracao FROM saval "
                          "ORDER BY Avaliacao, Sequencia"));
    while (q.next()) {
        const auto it = out.byNumber.find(q.value(0).toInt());
        if (it == out.byNumber.end()) {
            ++out.orphanSplits;
            continue;
        }
        it->second.rows.append(
            {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toDouble(), q.value(5).toDouble()});
    }
    return out;
}

// "NAME is X, its splits give Y" for every stored aggregate that is not the
// one computed from the evaluation's rows.
inline QStringList aggregateFaults(const StoredEvaluation& s)
{
    const metrics::Aggregates g = metrics::aggregates(s.rows, s.npontos);
    const std::map<QString, double> want = {
        {"Distanciatotal", g.distance}, {"Tempototal", g.totalTime}, {"Qtdcorridas", g.runs},
        {"Velocidademaxima", g.maxSpeed}, {"Velocidademinima", g.minSpeed}, {"Velocidademedia", g.meanSpeed},
        {"Aceleracaomaxima", g.maxAcc}, {"Aceleracaominima", g.minAcc}, {"Aceleracaomedia", g.meanAcc},
        {"Kmhmax", g.kmhMax}, {"kmhmin", g.kmhMin}, {"kmhmed", g.kmhMean}, {"fadiga", g.fadiga}};
    QStringList faults;
    for (const auto& [name, value] : want) {
        const double stored = s.figures.at(name);
        // Not finite, or not within rounding of the computed value.
        if (!(std::abs(stored - value) <= 1e-9 * std::max(1.0, std::abs(value))))
            faults << QStringLiteral("%1 is %2, its splits give %3").arg(name).arg(stored).arg(value);
    }
    return faults;
}

} // namespace zarnel::test
