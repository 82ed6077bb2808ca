/*
 * Fills the shared test store with catalogue rows and complete evaluations. Each add method
 * appends a row, sets its fields and posts it. addEvaluation moves the athlete cursor to find the
 * athlete and copies that athlete's fields into the evaluation. It then writes an optional
 * reaction row and two fixed 10 m splits and recomputes the evaluation's aggregates. athleteName
 * reads through a separate connection, so it sees only what has been stored.
 */
#include "CatalogueFixture.h"
#include "data/Metrics.h"

namespace zarnel::test {

// The athlete number is not set here; the tests rely on the first athlete added being found as 1
// and the second as 2.
void CatalogueFixture::addAthlete(const QString& nome, const QDate& birth, const QString& sexo,
                                  const QString& apelido, const QString& observacao)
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

void CatalogueFixture::addGroup(const QString& temporada, const QString& observacao)
{
    Table& t = db->grupos();
    t.append();
    t.fieldByName("Temporada").setValue(temporada);
    t.fieldByName("Observacao").setValue(observacao);
    t.post();
}

void CatalogueFixture::addProtocol(int number, const QString& descricao, const QString& complemento)
{
    Table& t = db->protocolos();
    t.append();
    t.fieldByName("Protocolo").setValue(number);
    t.fieldByName("Descricao").setValue(descricao);
    t.fieldByName("Complemento").setValue(complemento);
    t.post();
}

void CatalogueFixture::addEvaluation(int number, int athlete, const QDate& date, double kg, int reactionMs)
{
    Table& a = db->avaliados();
    Table& m = db->maval();
    Table& s = db->saval();
    // This moves the athletes cursor; when the number is not found, the copied athlete fields stay
    // empty.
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
    // With 0 no sequence-0 row is written, which leaves the editor's reaction box empty.
    if (reactionMs > 0) {
        s.append();
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(reactionMs);
        s.post();
    }
    double prev = 0;
    // Splits of 1900 and 1300 ms over 10 m each; each split's figures depend on the previous
    // split's speed, carried in prev.
    for (int seq = 1; seq <= 2; ++seq) {
        const int ms = seq == 1 ? 1900 : 1300;
        const auto f = metrics::splitFigures(10, ms, prev);
        s.append();
        s.fieldByName("Sequencia").setValue(seq);
        s.fieldByName("Metros").setValue(10);
        s.fieldByName("Milisegundos").setValue(ms);
        s.fieldByName("Ms").setValue(f.ms);
        s.fieldByName("Kmh").setValue(f.kmh);
        s.fieldByName("Aceleracao").setValue(f.acceleration);
        s.post();
        prev = f.ms;
    }
    metrics::recalcAggregates(m, s);
}

QString CatalogueFixture::athleteName(int number) const
{
    EvaluationTables other(home.path());
    if (!other.avaliados().findKey(number))
        return QStringLiteral("<none>");
    return other.avaliados().fieldByName("Nome").asString();
}

} // namespace zarnel::test
