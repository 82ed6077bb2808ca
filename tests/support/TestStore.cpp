/*
 * Fills a test store through its tables the way the programs record data: catalogue rows, and
 * evaluations made of a maval row followed by saval rows. An optional reaction row comes first
 * with sequence 0, then the splits numbered from 1 with figures from metrics::splitFigures.
 * addAthleteEvaluation also copies the athlete's catalogue fields into the evaluation and
 * recomputes its aggregates. athleteName reads back through a second set of tables on the same
 * home folder.
 */
#include "TestStore.h"
#include "data/Metrics.h"

namespace zarnel::test {

namespace {

// The previous split's speed carries into the next split's figures, except where startsRun marks
// the start of a run, which begins from 0.
void writeSplits(Table& s, int npontos, const QList<QPair<int, int>>& splits)
{
    double prev = 0;
    int seq = 1;
    for (const auto& [metres, ms] : splits) {
        const bool first = metrics::startsRun(seq, npontos);
        const auto f = metrics::splitFigures(metres, ms, first ? 0 : prev);
        s.append();
        s.fieldByName("Sequencia").setValue(seq);
        s.fieldByName("Metros").setValue(metres);
        s.fieldByName("Milisegundos").setValue(ms);
        s.fieldByName("Ms").setValue(f.ms);
        s.fieldByName("Kmh").setValue(f.kmh);
        s.fieldByName("Aceleracao").setValue(f.acceleration);
        s.post();
        prev = f.ms;
        ++seq;
    }
}

void writeReaction(Table& s, int reactionMs)
{
    // Zero or a negative value writes no reaction row.
    if (reactionMs <= 0)
        return;
    s.append();
    s.fieldByName("Sequencia").setValue(0);
    s.fieldByName("Milisegundos").setValue(reactionMs);
    s.post();
}

} // namespace

// This overload sets the athlete number itself, while the other leaves the number to the table.
void TestStore::addAthlete(int n, const QString& nome, const QDate& birth, const QString& sexo)
{
    Table& t = db->avaliados();
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(nome);
    t.fieldByName("Nascimento").setValue(birth);
    t.fieldByName("Sexo").setValue(sexo);
    t.post();
}

void TestStore::addAthlete(const QString& nome, const QDate& birth, const QString& sexo, const QString& apelido,
                           const QString& observacao)
{
    Table& t = db->avaliados();
    t.append();
    t.fieldByName("Nome").setValue(nome);
    t.fieldByName("Nascimento").setValue(birth);
    t.fieldByName("Sexo").setValue(sexo);
    t.fieldByName("Apelido").setValue(apelido);
    t.fieldByName("Modalidade").setValue(QStringLiteral("FUTEBOL"));
    t.fieldByName("Posicao").setValue(QStringLiteral("ATACANTE"));
    t.fieldByName("Observacao").setValue(observacao);
    t.post();
}

void TestStore::addGroup(const QString& temporada, const QString& observacao)
{
    Table& t = db->grupos();
    t.append();
    t.fieldByName("Temporada").setValue(temporada);
    t.fieldByName("Observacao").setValue(observacao);
    t.post();
}

void TestStore::addProtocol(int number, const QString& descricao, const QString& complemento)
{
    Table& t = db->protocolos();
    t.append();
    t.fieldByName("Protocolo").setValue(number);
    t.fieldByName("Descricao").setValue(descricao);
    t.fieldByName("Complemento").setValue(complemento);
    t.post();
}

void TestStore::addEvaluation(int number, int npontos, int reactionMs, const QList<QPair<int, int>>& splits,
                              const QDate& date)
{
    Table& m = db->maval();
    m.append();
    m.fieldByName("Avaliacao").setValue(number);
    m.fieldByName("Npontos").setValue(npontos);
    m.fieldByName("Data").setValue(date);
    // The maval row is posted before its saval rows are appended.
    m.post();
    writeReaction(db->saval(), reactionMs);
    writeSplits(db->saval(), npontos, splits);
}

void TestStore::addAthleteEvaluation(int number, int athlete, const QDate& date, double kg, int reactionMs)
{
    Table& a = db->avaliados();
    Table& m = db->maval();
    // When the athlete is missing, only the number is stored and the catalogue copies stay unset.
    const bool found = a.findKey(athlete);
    m.append();
    m.fieldByName("Avaliacao").setValue(number);
    m.fieldByName("AvaliadoN").setValue(athlete);
    if (found) {
        for (const char* f : {"Nome", "Apelido", "Nascimento", "Modalidade", "Posicao", "Observacao", "Sexo"})
            m.fieldByName(QStringLiteral("Avaliado") + QString::fromLatin1(f)).setAsString(a.fieldByName(f).asString());
    }
    m.fieldByName("Data").setValue(date);
    m.fieldByName("Avaliadopesokg").setValue(kg);
    m.fieldByName("Npontos").setValue(2);
    m.fieldByName("Tipo").setValue(QStringLiteral("Cabo"));
    m.fieldByName("Avaliador").setValue(QStringLiteral("PEDRO"));
    m.post();
    writeReaction(db->saval(), reactionMs);
    writeSplits(db->saval(), 2, {{10, 1900}, {10, 1300}});
    // Runs after the splits are posted so the aggregates come from them.
    metrics::recalcAggregates(m, db->saval());
}

QString TestStore::athleteName(int number) const
{
    EvaluationTables other(home.path());
    if (!other.avaliados().findKey(number))
        return QStringLiteral("<none>");
    return other.avaliados().fieldByName("Nome").asString();
}

} // namespace zarnel::test
