/*
 * Writes bulk synthetic catalogues and evaluations for demos and benchmarks. generateFixture
 * enlarges the SQLite page cache, restores the old size when it leaves, and rewords DatasetError.
 * generate does the work in one transaction with a generator seeded from the options, so the same
 * options always draw the same values. Catalogue tables are filled only when they are empty.
 * Evaluations go through two bulk row writers: one saval row per reaction or split, and one maval
 * row per evaluation, with the figures from the metrics functions.
 */
#include "FixtureGenerator.h"
#include "data/DatasetError.h"
#include "data/Metrics.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/StoreRowWriter.h"
#include "data/TableRules.h"
#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace zarnel {

namespace {

// Twenty names, matching bounded(20u) below; an even index gives sex F and an odd one M, so ANA is
// F and BRUNO is M.
const char* const kFirst[] = {"ANA", "BRUNO", "CARLA", "DIEGO", "ELISA", "FELIPE", "GABRIELA", "HUGO",
                              "ISABELA", "JOÃO", "LARISSA", "MARCOS", "NATÁLIA", "OTÁVIO", "PAULA", "RAFAEL",
                              "SOFIA", "TIAGO", "VITÓRIA", "WAGNER"};
// Twelve names, matching bounded(12u).
const char* const kLast[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "LIMA", "PEREIRA", "COSTA", "RIBEIRO",
                             "ALMEIDA", "CARVALHO", "GONÇALVES", "ARAÚJO"};
// Six entries, matching both the % 6 and the bounded(6u) used below.
const char* const kSports[] = {"ATLETISMO", "FUTEBOL", "BASQUETE", "HANDEBOL", "VÔLEI", "RUGBY"};
const char* const kPositions[] = {"VELOCISTA", "ZAGUEIRO", "ATACANTE", "ARMADOR", "PONTA", "GOLEIRO"};

// One synthetic protocol shape: an evaluation has perRun * runs splits of metres each, plus one
// reaction row when reaction is set.
struct Protocol {
    int number;
    const char* description;
    int metres;   // per split
    int perRun;   // splits per run
    int runs;
    bool reaction;
};
// Only the first nProtocols are inserted and drawn; protocol 4 gives 3 × 3 = 9 splits plus a
// reaction row.
const Protocol kProtocols[] = {
    {1, "SPRINT 40M (4 X 10M)", 10, 4, 1, true},
    {2, "RAST 6 X 35M", 35, 1, 6, false},
    {3, "SPRINT 20M (2 X 10M)", 10, 2, 1, true},
    {4, "SPRINT 30M REPETIDO (3 X 10M) X 3", 10, 3, 3, true},
};

// Turns a failed prepared insert into a StoreError carrying the driver's message, which aborts
// generate before the commit.
void exec(QSqlQuery& q)
{
    if (!q.exec())
        throw StoreError(QStringLiteral("Falha ao gerar dados: ") + q.lastError().text());
}

// Millions of rows: written through the store's bulk row writer, which
// binds each value directly.
std::unique_ptr<StoreRowWriter> insertFor(Store& store, const TableDef& def)
{
    QStringList cols;
    for (const FieldDef& f : def.fields)
        if (!f.calculated)
            cols << f.name;
    return std::make_unique<StoreRowWriter>(store, def.name, cols);
}

// A failed query or a missing row gives 0, which makes the caller treat the table as empty and
// fill it.
int countRows(Store& store, const char* table)
{
    QSqlQuery q(store.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString::fromLatin1(table)));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

namespace {
// Declared ahead so generateFixture can wrap it.
int generate(Store& store, const FixtureOptions& o);
}

int generateFixture(Store& store, const FixtureOptions& o)
{
    // A large page cache while the rows go in: the athlete index of maval
    // takes its entries in random order, and with the default cache its
    // pages would be written out and read back all the time.
    QSqlQuery pragma(store.db());
    // Stays 0 if the current size cannot be read.
    int cache = 0;
    if (pragma.exec(QStringLiteral("PRAGMA cache_size")) && pragma.next())
        cache = pragma.value(0).toInt();
    pragma.finish();
    // In SQLite, a negative size is in KiB: 262144 KiB is 256 MiB.
    pragma.exec(QStringLiteral("PRAGMA cache_size=-262144")); // 256 MB
    // Its destructor puts the old size back on both the return path and the throw path, because it
    // outlives the try block below.
    struct Restore {
        QSqlQuery& q;
        int cache;
        ~Restore() { q.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cache)); }
    } restore{pragma, cache};
    try {
        return generate(store, o);
    } catch (const DatasetError& e) {
        throw StoreError(QStringLiteral("Falha ao gerar dados: ") + e.userText());
    }
}

namespace {

int generate(Store& store, const FixtureOptions& o)
{
    QRandomGenerator rng(o.seed);
    Transaction tx(store);
    // Keeps the count within the table: 7 becomes 4 and 0 becomes 1.
    const int nProtocols = std::clamp(o.protocols, 1, int(std::size(kProtocols)));

    // Existing rows are not compared; evaluations still use protocol numbers 1 to nProtocols
    // whatever the table holds.
    if (countRows(store, "protocolos") == 0) {
        QSqlQuery q(store.db());
        q.prepare(QStringLiteral("INSERT INTO protocolos (Protocolo, Descricao, Complemento) VALUES (?,?,?)"));
        for (int i = 0; i < nProtocols; ++i) {
            q.addBindValue(kProtocols[i].number);
            q.addBindValue(QString::fromUtf8(kProtocols[i].description));
            q.addBindValue(QStringLiteral("Sensores a cada %1 m; %2 corrida(s).").arg(kProtocols[i].metres).arg(kProtocols[i].runs));
            exec(q);
        }
    }
    if (countRows(store, "grupos") == 0) {
        QSqlQuery q(store.db());
        q.prepare(QStringLiteral("INSERT INTO grupos (Grupo, Temporada, Observacao) VALUES (?,?,?)"));
        for (int g = 1; g <= o.groups; ++g) {
            q.addBindValue(g);
            // Group 1 becomes "ATLETISMO SUB-16" with season 2021; group 7 wraps to ATLETISMO
            // again as SUB-22, and group 6 has season 2020.
            q.addBindValue(QStringLiteral("%1 SUB-%2").arg(QString::fromUtf8(kSports[(g - 1) % 6])).arg(15 + g));
            q.addBindValue(QStringLiteral("TEMPORADA %1").arg(2020 + g % 6));
            exec(q);
        }
    }
    struct Athlete { QString name, nick, sex, sport, position; QDate birth; };
    QList<Athlete> athletes;
    // The athletes are drawn on every run, even when avaliados is already filled, so the random
    // values the evaluations draw do not depend on the table's state.
    for (int a = 1; a <= o.athletes; ++a) {
        Athlete at;
        const int fi = int(rng.bounded(20u)), li = int(rng.bounded(12u));
        at.name = QString::fromUtf8(kFirst[fi]) + QLatin1Char(' ') + QString::fromUtf8(kLast[li]);
        at.nick = QString::fromUtf8(kFirst[fi]).left(5);
        at.sex = fi % 2 == 0 ? QStringLiteral("F") : QStringLiteral("M");
        at.sport = QString::fromUtf8(kSports[rng.bounded(6u)]);
        at.position = QString::fromUtf8(kPositions[rng.bounded(6u)]);
        // Years 1995 to 2006 and days 1 to 28, so every drawn date exists.
        at.birth = QDate(1995 + int(rng.bounded(12u)), 1 + int(rng.bounded(12u)), 1 + int(rng.bounded(28u)));
        athletes << at;
    }
    if (countRows(store, "avaliados") == 0) {
        QSqlQuery q(store.db());
        q.prepare(QStringLiteral("INSERT INTO avaliados (Avaliado, Nome, Apelido, Nascimento, Sexo, Modalidade, Posicao, Observacao) "
                                 "VALUES (?,?,?,?,?,?,?,?)"));
        // Stored numbers run from 1 to o.athletes, matching athlete + 1 in the maval rows.
        for (int a = 0; a < athletes.size(); ++a) {
            const Athlete& at = athletes[a];
            for (const QVariant& v : {QVariant(a + 1), QVariant(at.name), QVariant(at.nick),
                                      QVariant(at.birth.toString(Qt::ISODate)), QVariant(at.sex), QVariant(at.sport),
                                      QVariant(at.position), QVariant(QString())})
                q.addBindValue(v);
            exec(q);
        }
    }

    const auto qm = insertFor(store, schema::maval());
    const auto qs = insertFor(store, schema::saval());
    // Texts that repeat are made once: a million evaluations take their
    // dates, groups and athletes from short lists.
    const QDate firstDay(2024, 1, 1);
    QList<QVariant> dates, births, groupNames, seasons, descriptions;
    // 700 dates from 2024-01-01; day is drawn with bounded(700u), so dates[day] always exists.
    for (int d = 0; d < 700; ++d)
        dates << QVariant(firstDay.addDays(d).toString(Qt::ISODate));
    for (const Athlete& at : athletes)
        births << QVariant(at.birth.toString(Qt::ISODate));
    // At least one entry, so group 1, the only value drawn when o.groups is 0, still finds a name
    // and a season.
    for (int g = 1; g <= std::max(1, o.groups); ++g) {
        groupNames << QVariant(QStringLiteral("%1 SUB-%2").arg(QString::fromUtf8(kSports[(g - 1) % 6])).arg(15 + g));
        seasons << QVariant(QStringLiteral("TEMPORADA %1").arg(2020 + g % 6));
    }
    // All four descriptions are kept, because they are indexed by pi.
    for (const Protocol& p : kProtocols)
        descriptions << QVariant(QString::fromUtf8(p.description));
    const QVariant telemetria{QStringLiteral("Telemetria")}, cabo{QStringLiteral("Cabo")}, none{QString()},
        evaluator{QStringLiteral("AVALIADOR DEMO")};
    // Used when the athlete list is empty (o.athletes below 1): its strings are empty and its
    // birth date is null.
    const Athlete noAthlete;
    const QVariant noBirth(noAthlete.birth.toString(Qt::ISODate));

    int savalRows = 0;
    QList<metrics::SplitRow> rows;
    // Reused for every saval row to avoid reallocating; all twelve slots are reassigned for each
    // row.
    QVariantList split(12);
    QVariantList mv(34);
    for (int e = 0; e < o.evaluations; ++e) {
        // Numbers run consecutively from firstEvaluation, e.g. 1001 to 1200 for --first 1001 -n
        // 200.
        const int number = o.firstEvaluation + e;
        const int pi = int(rng.bounded(quint32(nProtocols)));
        const Protocol& p = kProtocols[pi];
        const int athlete = int(rng.bounded(quint32(std::max(1, o.athletes))));
        const Athlete& at = athlete < athletes.size() ? athletes[athlete] : noAthlete;
        const int group = 1 + int(rng.bounded(quint32(std::max(1, o.groups))));
        const int day = int(rng.bounded(700u));
        const QDate date = firstDay.addDays(day);
        // Scales every split of this evaluation by 0.85 to 1.15.
        const double level = 0.85 + rng.generateDouble() * 0.3; // athlete's form

        rows.clear();
        if (p.reaction) {
            // Draws 120 to 239 ms.
            const int reaction = 120 + int(rng.bounded(120u));
            rows.append({0, 0, reaction, 0, 0});
            // Only evaluation, sequence, metres and time are set; the figure columns stay null.
            split = {number, 0, 0, reaction, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant(), QVariant()};
            qs->insert(split);
            ++savalRows;
        }
        metrics::Accumulated acc;
        double prev = 0;
        const int splits = p.perRun * p.runs;
        for (int i = 1; i <= splits; ++i) {
            const int inRun = (i - 1) % p.perRun;
            // Faster splits further into a run, slower runs later in a series.
            const double base = p.metres == 35 ? 5200 + 180 * (i - 1) : (inRun == 0 ? 1900 : 1150 - 40 * inRun);
            const int ms = int(base * level + rng.bounded(80u));
            const bool first = metrics::startsRun(i, p.perRun);
            const auto f = metrics::splitFigures(p.metres, ms, first ? 0 : prev);
            acc = metrics::accumulate(first, p.metres, ms, f, acc);
            prev = f.ms;
            rows.append({i, p.metres, ms, f.ms, f.acceleration});
            split[0] = number;
            split[1] = i;
            split[2] = p.metres;
            split[3] = ms;
            split[4] = f.ms;
            split[5] = f.kmh;
            split[6] = f.acceleration;
            split[7] = acc.metres;
            split[8] = acc.timeMs;
            split[9] = acc.ms;
            split[10] = acc.kmh;
            split[11] = acc.acceleration;
            qs->insert(split);
            ++savalRows;
        }
        // Computed from all rows, including the reaction row, with perRun telling it where runs
        // break.
        const metrics::Aggregates g = metrics::aggregates(rows, p.perRun);
        // Draws 55.0 to 89.5 kg in 0.5 kg steps.
        const double kg = 55.0 + rng.bounded(35u) + 0.5 * rng.bounded(2u);
        // One evaluation in four is marked as telemetry.
        const bool telemetry = rng.bounded(4u) == 0;
        // Age is taken at the evaluation date; athlete + 1 is the stored Avaliado number and group
        // is the Grupo number.
        mv = {number, at.name, groupNames[group - 1], rules::ageYears(at.birth, date), at.sex, kg, dates[day],
              descriptions[pi], telemetry ? telemetria : cabo,
              athlete < births.size() ? births[athlete] : noBirth, at.nick, at.sport, at.position, none, athlete + 1,
              p.number, group, seasons[group - 1], none, g.runs, p.perRun, g.distance, g.totalTime, g.maxSpeed,
              g.minSpeed, g.meanSpeed, g.kmhMax, g.kmhMin, g.kmhMean, g.maxAcc, g.minAcc, g.meanAcc, g.fadiga,
              evaluator};
        qm->insert(mv);
    }
    // Both writers are flushed before the commit, so no buffered row is left out of the
    // transaction.
    qs->flush();
    qm->flush();
    tx.commit();
    // Includes the reaction rows: a protocol 1 evaluation adds 5 rows.
    return savalRows;
}

} // namespace

} // namespace zarnel
