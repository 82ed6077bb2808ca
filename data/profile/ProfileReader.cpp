#include "ProfileReader.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"

namespace zarnel::profile {

namespace {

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
    if (!s.active())
        return d;
    const Columns c(s.def());
    const int n = s.recordCount();
    d.splits.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const Record rec = s.recordAt(r);
        d.splits.push_back({rec.at(c.sequencia).toInt(), rec.at(c.metros).toInt(), rec.at(c.milisegundos).toInt()});
    }
    return d;
}

ProfileReader::ProfileReader(Store& store)
    : maval_(std::make_unique<Table>(store, schema::maval())), saval_(std::make_unique<Table>(store, schema::saval()))
{
    saval_->setMaster(maval_.get(), QStringLiteral("Avaliacao"), QStringLiteral("Avaliacao"));
    maval_->open();
    saval_->open();
}

ProfileReader::~ProfileReader()
{
    saval_->close();
    maval_->close();
}

std::optional<EvaluationData> ProfileReader::evaluation(int avaliacao)
{
    maval_->setFiltered(false);
    maval_->refresh();
    if (!maval_->findKey(avaliacao))
        return std::nullopt;
    return evaluationData(maval_->current(), *saval_);
}

int ProfileReader::athlete(int avaliado, const Visit& visit)
{
    const int field = maval_->def().indexOf(QStringLiteral("AvaliadoN"));
    maval_->setFilterFunc([field, avaliado](const Record& r) { return r.at(field).toInt() == avaliado; });
    maval_->setFiltered(true);
    maval_->refresh();
    const int n = walk(visit);
    maval_->setFiltered(false);
    return n;
}

int ProfileReader::all(const Visit& visit)
{
    maval_->setFiltered(false);
    maval_->refresh();
    return walk(visit);
}

int ProfileReader::walk(const Visit& visit)
{
    int n = 0;
    for (maval_->first(); !maval_->eof(); maval_->next()) {
        visit(evaluationData(maval_->current(), *saval_));
        ++n;
    }
    return n;
}

} // namespace zarnel::profile
