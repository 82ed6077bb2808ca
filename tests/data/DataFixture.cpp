/*
 * Fills the fixture's database one row at a time, using append, then setValue for each field, then
 * post. addEvaluation writes the maval header first. If reactionMs is nonzero it then writes a
 * reaction row with sequence 0. The splits follow, numbered from 1, and each one's ms, km/h and
 * acceleration come from metrics::splitFigures, fed with the previous split's ms. A split where
 * metrics::startsRun says a new run begins is fed 0 instead.
 */
#include "DataFixture.h"
#include "data/Metrics.h"

namespace zarnel::test {

void DataFixture::addAthlete(int n, const QString& name, const QDate& birth, const QString& sexo)
{
    Table& t = db->avaliados();
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(name);
    t.fieldByName("Nascimento").setValue(birth);
    t.fieldByName("Sexo").setValue(sexo);
    t.post();
}

void DataFixture::addGroup(const QString& temporada, const QString& obs)
{
    Table& t = db->grupos();
    t.append();
    t.fieldByName("Temporada").setValue(temporada);
    t.fieldByName("Observacao").setValue(obs);
    t.post();
}

void DataFixture::addEvaluation(int number, int npontos, int reactionMs, const QList<QPair<int, int>>& splits,
                                const QDate& date)
{
    Table& m = db->maval();
    Table& s = db->saval();
    m.append();
    m.fieldByName("Avaliacao").setValue(number);
    m.fieldByName("Npontos").setValue(npontos);
    m.fieldByName("Data").setValue(date);
    m.post();
    // A reactionMs of 0 writes no sequence-0 row, so such an evaluation has only splits.
    if (reactionMs) {
        s.append();
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(reactionMs);
        s.post();
    }
    // prev carries the last split's figured ms into the next one, and the loop resets it to 0 at
    // each split that starts a run.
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

} // namespace zarnel::test
