/*
 * Reads evaluations for profiling in two ways. evaluation() lazily builds its own maval table with
 * saval as its detail, finds the row by key, and evaluationData copies the row's fields and the
 * detail rows into EvaluationData. athlete() and all() share walk, which runs two SQL queries
 * ordered by Avaliacao and merges them in a single pass, calling visit once per maval row. The
 * reader owns its two tables and closes the detail before the master.
 */
#include "ProfileReader.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include "common/Error.h"
#include <QSqlError>
#include <QSqlQuery>

namespace zarnel::profile {

namespace {

// The positions of the three split fields in saval's definition, looked up once per call instead
// of once per row.
struct Columns {
    int sequencia, metros, milisegundos;
    explicit Columns(const TableDef& saval)
        : sequencia(saval.indexOf(QStringLiteral("Sequencia"))),
          metros(saval.indexOf(QStringLiteral("Metros"))),
          milisegundos(saval.indexOf(QStringLiteral("Milisegundos")))
    {
    }
};

} // namespace

EvaluationData evaluationData(const Record& m, const Table& s)
{
    EvaluationData d;
    d.avaliacao = m.asInteger(QStringLiteral("Avaliacao"));
    d.avaliado = m.asInteger(QStringLiteral("AvaliadoN"));
    d.nome = m.asString(QStringLiteral("AvaliadoNome"));
    d.data = m.asDate(QStringLiteral("Data"));
    d.massKg = m.asFloat(QStringLiteral("Avaliadopesokg"));
    d.npontos = m.asInteger(QStringLiteral("Npontos"));
    // An inactive detail table gives an evaluation without splits.
    if (!s.active())
        return d;
    const Columns c(s.def());
    const int n = s.recordCount();
    d.splits.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const Record rec = s.recordAt(r);
        // Each split is built from Sequencia, Metros and Milisegundos in that order, and the rows
        // are read in the detail table's own order.
        d.splits.push_back({rec.at(c.sequencia).toInt(), rec.at(c.metros).toInt(), rec.at(c.milisegundos).toInt()});
    }
    return d;
}

ProfileReader::ProfileReader(Store& store) : store_(store) {}

// The detail is closed before its master.
ProfileReader::~ProfileReader()
{
    if (saval_)
        saval_->close();
    if (maval_)
        maval_->close();
}

std::optional<EvaluationData> ProfileReader::evaluation(int avaliacao)
{
    // The tables are built on the first call only. The master link is set before opening, so saval
    // shows the rows of maval's current record.
    if (!maval_) {
        maval_ = std::make_unique<Table>(store_, schema::maval());
        saval_ = std::make_unique<Table>(store_, schema::saval());
        saval_->setMaster(maval_.get(), QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
        maval_->open();
        saval_->open();
    }
    // The table is refreshed on each call, so rows changed since the last call are seen.
    maval_->refresh();
    if (!maval_->findKey(avaliacao))
        return std::nullopt;
    return evaluationData(maval_->current(), *saval_);
}

int ProfileReader::athlete(int avaliado, const Visit& visit) { return walk(avaliado, visit); }

int ProfileReader::all(const Visit& visit) { return walk(std::nullopt, visit); }

int ProfileReader::walk(std::optional<int> avaliado, const Visit& visit)
{
    // Two forward-only reads in key order, merged: only the columns the
    // profile needs, so every evaluation of a large store is read in one pass.
    const QString where = avaliado ? QStringLiteral(" WHERE m.AvaliadoN = ?") : QString();
    QSqlQuery m(store_.db());
    // Forward-only reading is requested only when the store is not a server.
    m.setForwardOnly(!store_.isServer());
    m.prepare(QStringLiteral("SELECT m.Avaliacao, m.AvaliadoN, m.AvaliadoNome, m.Data, m.Avaliadopesokg, m.Npontos "
                             "FROM maval m%1 ORDER BY m.Avaliacao").arg(where));
    QSqlQuery s(store_.db());
    s.setForwardOnly(!store_.isServer());
    // For one athlete, saval is joined to maval so the same WHERE clause limits the splits. Each
    // query then gets its own bound value.
    s.prepare(QStringLiteral("SELECT s.Avaliacao, s.Sequencia, s.Metros, s.Milisegundos FROM saval s%1 "
                             "ORDER BY s.Avaliacao, s.Sequencia")
                  .arg(avaliado ? QStringLiteral(" JOIN maval m ON m.Avaliacao = s.Avaliacao") + where : QString()));
    if (avaliado) {
        m.addBindValue(*avaliado);
        s.addBindValue(*avaliado);
    }
    // The error text comes from the maval query when it has an error, otherwise from the saval
    // query.
    if (!m.exec() || !s.exec())
        throw StoreError(QStringLiteral("Não foi possível ler as avaliações de %1: %2")
                             .arg(store_.fileName(), portugueseErrorText(m.lastError().isValid() ? m.lastError().text()
                                                                                                 : s.lastError().text())));
    int n = 0;
    // s is always one row ahead, and more tells whether it sits on a row.
    bool more = s.next();
    while (m.next()) {
        EvaluationData d;
        d.avaliacao = m.value(0).toInt();
        d.avaliado = m.value(1).toInt();
        d.nome = m.value(2).toString();
        const QVariant date = m.value(3);
        // A date may arrive as a QDate or as text. Text is cut to its first ten characters, the
        // yyyy-MM-dd part, before parsing.
        d.data = date.metaType().id() == QMetaType::QDate ? date.toDate()
                                                          : QDate::fromString(date.toString().left(10), Qt::ISODate);
        d.massKg = m.value(4).toDouble();
        d.npontos = m.value(5).toInt();
        // Splits of evaluations that have no maval row are passed over.
        while (more && s.value(0).toInt() < d.avaliacao)
            more = s.next();
        while (more && s.value(0).toInt() == d.avaliacao) {
            d.splits.push_back({s.value(1).toInt(), s.value(2).toInt(), s.value(3).toInt()});
            more = s.next();
        }
        // visit is called even for an evaluation with no splits.
        visit(d);
        ++n;
    }
    // The count is the number of maval rows visited.
    return n;
}

} // namespace zarnel::profile
