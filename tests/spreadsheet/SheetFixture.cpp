/*
 * Fills the evaluation tables for spreadsheet tests and counts stored rows. addEvaluation posts a
 * maval header, then the saval rows: an optional reaction row, then one row per split. Each split
 * row gets its speeds and running totals from the metrics functions, the same way captured data
 * would. The header's aggregates are then recomputed, and the chosen header values are put back
 * wherever the recompute changed them. storedRows counts rows through a separate SQLite connection
 * to the same file.
 */
#include "SheetFixture.h"
#include "data/Metrics.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace zarnel::test {

void SheetFixture::addEvaluation(int number, const QVariantMap& values, const QList<Split>& splits, int npontos,
                                 int reactionMs)
{
    Table& m = db->maval();
    Table& s = db->saval();
    m.append();
    m.fieldByName("Avaliacao").setValue(number);
    // npontos 0 or less means one run of all the splits: six splits give Npontos 6.
    m.fieldByName("Npontos").setValue(npontos > 0 ? npontos : int(splits.size()));
    for (auto it = values.begin(); it != values.end(); ++it)
        m.fieldByName(it.key()).setValue(it.value());
    m.post();
    // With no splits and no reaction time, only the header is stored.
    if (splits.isEmpty() && reactionMs == 0)
        return;
    if (reactionMs > 0) {
        s.append();
        // The reaction row is Sequencia 0 and holds only its milliseconds.
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(reactionMs);
        s.post();
    }
    // Read back from the record because a "Npontos" entry in values may have replaced the value
    // set above.
    const int np = m.fieldByName("Npontos").asInteger();
    double prev = 0;
    metrics::Accumulated acc;
    for (int i = 0; i < splits.size(); ++i) {
        const int seq = i + 1;
        const bool first = metrics::startsRun(seq, np);
        // The first split of each run is given 0 as the previous speed instead of the last split's
        // speed.
        const auto f = metrics::splitFigures(splits[i].metres, splits[i].ms, first ? 0 : prev);
        acc = metrics::accumulate(first, splits[i].metres, splits[i].ms, f, acc);
        s.append();
        s.fieldByName("Sequencia").setValue(seq);
        s.fieldByName("Metros").setValue(splits[i].metres);
        s.fieldByName("Milisegundos").setValue(splits[i].ms);
        s.fieldByName("Ms").setValue(f.ms);
        s.fieldByName("Kmh").setValue(f.kmh);
        s.fieldByName("Aceleracao").setValue(f.acceleration);
        s.fieldByName("Metrosacm").setValue(acc.metres);
        s.fieldByName("Milisegundosacm").setValue(acc.timeMs);
        s.fieldByName("Msacm").setValue(acc.ms);
        s.fieldByName("Kmhacm").setValue(acc.kmh);
        s.fieldByName("Aceleracaoacm").setValue(acc.acceleration);
        s.post();
        prev = f.ms;
    }
    metrics::recalcAggregates(m, s);
    // recalcAggregates can overwrite header fields, so any value that differs from the one asked
    // for is written again.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (m.fieldByName(it.key()).value() != it.value()) {
            m.edit();
            m.fieldByName(it.key()).setValue(it.value());
            m.post();
        }
    }
}

int SheetFixture::storedRows(const QString& table, const QString& where) const
{
    // A UUID makes the connection name unique. Until it is opened, n stays -1, and any failure to
    // open or query returns -1.
    const QString name = QUuid::createUuid().toString();
    int n = -1;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(EvaluationTables::fileNameIn(home.path()));
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2").arg(table, where.isEmpty() ? QString() : " WHERE " + where))
                && q.next())
                n = q.value(0).toInt();
        }
    }
    // The connection object lives in the inner block, so it is destroyed before removeDatabase
    // drops the name.
    QSqlDatabase::removeDatabase(name);
    return n;
}

} // namespace zarnel::test
