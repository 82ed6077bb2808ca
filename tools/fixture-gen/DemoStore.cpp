/*
 * Seeds a local store with the demo catalogue and a fixed history of earlier evaluations.
 * fillDemoStore refuses a server store. Then, inside one transaction, it adds each protocol from
 * commonSprintProtocols, each demo group and each demo athlete whose number is not yet present,
 * counting only the rows it adds. Only when maval has no row at all does it pass the eight Earlier
 * entries to writeEarlier. That function posts the maval row with the catalogue copies, writes the
 * reaction and split rows with their running figures, and then recalculates the maval aggregates
 * from those rows.
 */
#include "DemoStore.h"
#include "data/DatasetError.h"
#include "data/EvaluationCopies.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"
#include "data/ProtocolSeed.h"
#include "data/Schema.h"
#include "data/SplitRowsWriter.h"
#include "data/Store.h"
#include <QSqlQuery>
#include <vector>

namespace zarnel {

namespace {

// An earlier evaluation: what a capture would have stored, with the body
// mass typed afterwards in the evaluation editor.
struct Earlier {
    int number;
    QDate date;
    // Numbers looked up in avaliados, grupos and protocolos; when a lookup finds nothing, the
    // number is still stored but the copied catalogue fields are left unset.
    int athlete, group, protocol;
    // Chooses the Tipo text: true gives "Telemetria", false gives "Cabo".
    bool telemetry;
    double massKg;
    // Any positive value adds a Sequencia 0 row at 0 metres ahead of the splits, and its reaction
    // time also goes into the rows handed to recalcAggregates.
    int reactionMs; // 0: none
    // Passed to startsRun as the splits per run and stored as Npontos; entries 3 and 6 use 1 with
    // six 35 m splits, the others use one run of all their splits.
    int npontos;
    // Every split of the entry gets this distance, so the accumulated metres grow by this amount
    // per split.
    int metres;     // every split
    // Split times in order; the element at index k is written with Sequencia k + 1.
    std::vector<int> splitMs;
};

// Built once on first call and returned by reference; its evaluation numbers are written verbatim
// as Avaliacao, and fillDemoStore writes them only into a store whose maval is empty.
const std::vector<Earlier>& history()
{
    static const std::vector<Earlier> h = {
        {1, QDate(2024, 1, 15), 7, 1, 3, false, 74.2, 178, 4, 10, {1932, 1238, 1131, 1090}},
        {2, QDate(2024, 1, 15), 9, 1, 3, false, 68.0, 165, 4, 10, {1975, 1262, 1150, 1112}},
        {3, QDate(2024, 1, 22), 14, 2, 6, true, 71.5, 0, 1, 35, {4950, 5020, 5140, 5290, 5410, 5560}},
        {4, QDate(2024, 2, 5), 7, 1, 3, false, 74.0, 170, 4, 10, {1911, 1225, 1118, 1079}},
        {5, QDate(2024, 2, 5), 9, 1, 3, false, 67.6, 169, 4, 10, {1958, 1249, 1139, 1101}},
        {6, QDate(2024, 2, 19), 14, 2, 6, true, 71.0, 0, 1, 35, {4890, 4975, 5080, 5200, 5335, 5470}},
        {7, QDate(2024, 2, 26), 21, 3, 5, false, 78.3, 150, 10, 10,
         {1850, 1100, 1000, 960, 940, 930, 935, 945, 960, 975}},
        {8, QDate(2024, 3, 4), 7, 1, 3, false, 73.8, 166, 4, 10, {1898, 1214, 1109, 1071}},
    };
    return h;
}

// Written as Avaliador on every history row.
const QString kEvaluator = QStringLiteral("DEMONSTRAÇÃO");

// Resolves the field by its Latin-1 name and sets the value on t's current row, so it must follow
// append() and come before post().
void set(Table& t, const char* field, const QVariant& v) { t.fieldByName(QString::fromLatin1(field)).setValue(v); }

// The maval row is appended and posted before any split row is written, and its aggregates are
// recalculated only after the splits are flushed.
void writeEarlier(EvaluationTables& tables, const Earlier& e)
{
    Table& maval = tables.maval();
    maval.append();
    set(maval, "Avaliacao", e.number);
    set(maval, "Data", e.date);
    set(maval, "AvaliadoN", e.athlete);
    // The catalogue copies happen only when the lookup succeeds; fillDemoStore adds the demo
    // athletes, groups and protocols first, inside the same transaction.
    if (const auto athlete = tables.avaliados().lookup(e.athlete))
        copyAthleteInto(maval, *athlete);
    set(maval, "Tipo", e.telemetry ? QStringLiteral("Telemetria") : QStringLiteral("Cabo"));
    set(maval, "ProtocoloN", e.protocol);
    if (const auto protocol = tables.protocolos().lookup(e.protocol))
        copyProtocolInto(maval, *protocol);
    set(maval, "GrupoN", e.group);
    if (const auto group = tables.grupos().lookup(e.group))
        copyGroupInto(maval, *group);
    set(maval, "Npontos", e.npontos);
    set(maval, "Avaliador", kEvaluator);
    set(maval, "Avaliadopesokg", e.massKg);
    // Posts the header without aggregates; recalcAggregates fills them at the end from the split
    // rows.
    maval.post();

    // The split rows and their figures as recording makes them.
    const TableDef& d = schema::saval();
    // Maps a saval field name to its position in the schema's field list, which is the layout of
    // v.
    auto at = [&d](const char* name) { return std::size_t(d.indexOf(QString::fromLatin1(name))); };
    SplitRowsWriter splits(tables.store());
    // One value vector for every row of this evaluation; the reaction row is written while the
    // figure fields still hold default QVariants, and each split row then overwrites all the
    // fields it names.
    std::vector<QVariant> v(std::size_t(d.fields.size()));
    // The per-row figures recalcAggregates reads, including the reaction row when there is one.
    QList<metrics::SplitRow> rows;
    if (e.reactionMs > 0) {
        v[at("Avaliacao")] = e.number;
        v[at("Sequencia")] = 0;
        v[at("Metros")] = 0;
        v[at("Milisegundos")] = e.reactionMs;
        splits.write(v);
        rows.append({0, 0, e.reactionMs, 0, 0});
    }
    // Running totals carried from split to split; accumulate is told whether the split starts a
    // run.
    metrics::Accumulated acc;
    // Speed of the previous split, given to splitFigures except at a run start, where 0 is passed
    // instead.
    double previous = 0;
    for (int i = 1; i <= int(e.splitMs.size()); ++i) {
        const int ms = e.splitMs[std::size_t(i - 1)];
        const bool first = metrics::startsRun(i, e.npontos);
        const metrics::SplitFigures f = metrics::splitFigures(e.metres, ms, first ? 0 : previous);
        acc = metrics::accumulate(first, e.metres, ms, f, acc);
        // Kept for the next split; a run start ignores it because 0 is passed when first is true.
        previous = f.ms;
        v[at("Avaliacao")] = e.number;
        v[at("Sequencia")] = i;
        v[at("Metros")] = e.metres;
        v[at("Milisegundos")] = ms;
        v[at("Ms")] = f.ms;
        v[at("Kmh")] = f.kmh;
        v[at("Aceleracao")] = f.acceleration;
        v[at("Metrosacm")] = acc.metres;
        v[at("Milisegundosacm")] = acc.timeMs;
        v[at("Msacm")] = acc.ms;
        v[at("Kmhacm")] = acc.kmh;
        v[at("Aceleracaoacm")] = acc.acceleration;
        splits.write(v);
        rows.append({i, e.metres, ms, f.ms, f.acceleration});
    }
    // Called once after the last write, so every split row is handed on before the aggregates are
    // computed.
    splits.flush();
    // Works on maval after its post, from rows; for entry 1 that is the 178 ms reaction row plus
    // four 10 m splits.
    metrics::recalcAggregates(maval, rows);
}

// Both exec and next must succeed; a failed query counts as no evaluations.
bool hasEvaluations(Store& store)
{
    QSqlQuery q(store.db());
    const bool any = q.exec(QStringLiteral("SELECT Avaliacao FROM maval LIMIT 1")) && q.next();
    // Releases the result set before the caller goes on writing in the same transaction.
    q.finish();
    return any;
}

} // namespace

// Numbers 1 to 22 are the keys fillDemoStore looks up, so an athlete already stored under one of
// them is kept unchanged.
const QList<DemoAthlete>& demoAthletes()
{
    static const QList<DemoAthlete> a = {
        {1, "ANA BEATRIZ SOUZA", "BIA", QDate(2006, 4, 12), "F", "ATLETISMO", "VELOCISTA"},
        {2, "BRUNO CARVALHO LIMA", "BRUNO", QDate(2005, 9, 3), "M", "ATLETISMO", "VELOCISTA"},
        {3, "CARLA MENDES ROCHA", "CARLA", QDate(2006, 1, 27), "F", "ATLETISMO", "BARREIRISTA"},
        {4, "DIEGO ALVES PEREIRA", "DIEGO", QDate(2005, 6, 15), "M", "ATLETISMO", "SALTADOR"},
        {5, "ELISA MARTINS COSTA", "ELISA", QDate(2006, 11, 8), "F", "ATLETISMO", "VELOCISTA"},
        {6, "FELIPE RIBEIRO SANTOS", "FELIPE", QDate(2005, 3, 21), "M", "ATLETISMO", "VELOCISTA"},
        {7, "GABRIEL NUNES OLIVEIRA", "GABRIEL", QDate(2005, 7, 30), "M", "ATLETISMO", "VELOCISTA"},
        {8, "HELENA DIAS FERREIRA", "HELENA", QDate(2006, 5, 2), "F", "ATLETISMO", "SALTADORA"},
        {9, "IGOR TEIXEIRA ARAÚJO", "IGOR", QDate(2005, 12, 19), "M", "ATLETISMO", "VELOCISTA"},
        {10, "JÚLIA MOREIRA CASTRO", "JÚLIA", QDate(2006, 8, 14), "F", "ATLETISMO", "BARREIRISTA"},
        {11, "KAUÃ BARBOSA LOPES", "KAUÃ", QDate(2008, 2, 6), "M", "FUTEBOL", "ATACANTE"},
        {12, "LUCAS FREITAS GOMES", "LUCAS", QDate(2008, 10, 11), "M", "FUTEBOL", "ZAGUEIRO"},
        {13, "MATEUS CARDOSO PINTO", "MATEUS", QDate(2008, 4, 25), "M", "FUTEBOL", "LATERAL"},
        {14, "NICOLAS PRADO MELO", "NICOLAS", QDate(2008, 7, 9), "M", "FUTEBOL", "MEIO-CAMPO"},
        {15, "OTÁVIO RAMOS VIEIRA", "OTÁVIO", QDate(2008, 1, 17), "M", "FUTEBOL", "GOLEIRO"},
        {16, "PEDRO HENRIQUE SALES", "PEDRO", QDate(2008, 9, 28), "M", "FUTEBOL", "ATACANTE"},
        {17, "RAFAEL CUNHA MONTEIRO", "RAFAEL", QDate(2008, 12, 3), "M", "FUTEBOL", "VOLANTE"},
        {18, "SAMUEL BORGES REIS", "SAMUEL", QDate(2008, 3, 13), "M", "FUTEBOL", "LATERAL"},
        {19, "TATIANA LEMOS FARIA", "TATI", QDate(1998, 6, 22), "F", "ATLETISMO", "VELOCISTA"},
        {20, "ULISSES MACHADO SILVA", "ULISSES", QDate(1997, 11, 5), "M", "ATLETISMO", "VELOCISTA"},
        {21, "VINÍCIUS ANDRADE CRUZ", "VINÍCIUS", QDate(1999, 2, 18), "M", "ATLETISMO", "VELOCISTA"},
        {22, "WANESSA CORRÊA DUARTE", "WANESSA", QDate(2000, 10, 30), "F", "ATLETISMO", "VELOCISTA"},
    };
    return a;
}

const QList<DemoGroup>& demoGroups()
{
    static const QList<DemoGroup> g = {
        {1, "ATLETISMO SUB-20", "TEMPORADA 2024"},
        {2, "FUTEBOL SUB-17", "PRÉ-TEMPORADA 2024"},
        {3, "ATLETISMO ADULTO", "TEMPORADA 2024"},
    };
    return g;
}

// Each entry is number, runs, splits per run and metres per split: {6, 6, 1, 35} is six runs of
// one 35 m split, the shape of history entries 3 and 6, and {3, 1, 4, 10} is one run of four 10 m
// splits, as in entries 1, 2, 4, 5 and 8.
const QList<DemoProtocol>& demoProtocols()
{
    // The numbers and descriptions of commonSprintProtocols().
    static const QList<DemoProtocol> p = {
        {1, 1, 2, 10}, {2, 1, 3, 10}, {3, 1, 4, 10}, {4, 1, 1, 60}, {5, 1, 10, 10}, {6, 6, 1, 35},
    };
    return p;
}

DemoCount fillDemoStore(EvaluationTables& tables)
{
    DemoCount count;
    Store& store = tables.store();
    // Checked before the transaction opens, so a server store is never written to.
    if (store.isServer())
        throw StoreError(QStringLiteral("A demonstração não grava num servidor de dados (%1): ela inventa avaliados "
                                        "e avaliações. Use uma pasta de dados local, sem ZARNEL_DATABASE.")
                             .arg(store.fileName()));
    try {
        Transaction tx(store);
        Table& protocolos = tables.protocolos();
        for (const ProtocolEntry& p : commonSprintProtocols()) {
            // An existing number is skipped and not counted, so running the tool twice adds
            // nothing the second time.
            if (protocolos.lookup(p.number))
                continue;
            protocolos.append();
            set(protocolos, "Protocolo", p.number);
            set(protocolos, "Descricao", p.description);
            set(protocolos, "Complemento", p.complement);
            protocolos.post();
            ++count.protocols;
        }
        Table& grupos = tables.grupos();
        for (const DemoGroup& g : demoGroups()) {
            if (grupos.lookup(g.number))
                continue;
            grupos.append();
            set(grupos, "Grupo", g.number);
            set(grupos, "Temporada", QString::fromUtf8(g.season));
            set(grupos, "Observacao", QString::fromUtf8(g.remark));
            grupos.post();
            ++count.groups;
        }
        Table& avaliados = tables.avaliados();
        for (const DemoAthlete& a : demoAthletes()) {
            if (avaliados.lookup(a.number))
                continue;
            avaliados.append();
            set(avaliados, "Avaliado", a.number);
            set(avaliados, "Nome", QString::fromUtf8(a.name));
            set(avaliados, "Apelido", QString::fromUtf8(a.nickname));
            set(avaliados, "Nascimento", a.birth);
            set(avaliados, "Sexo", QString::fromLatin1(a.sex));
            set(avaliados, "Modalidade", QString::fromUtf8(a.sport));
            set(avaliados, "Posicao", QString::fromUtf8(a.position));
            avaliados.post();
            ++count.athletes;
        }
        // A lab's own evaluations are never mixed with made-up ones.
        if (!hasEvaluations(store)) {
            for (const Earlier& e : history())
                writeEarlier(tables, e);
            count.evaluations = int(history().size());
        }
        // Reached only when every insert succeeded.
        tx.commit();
    } catch (const DatasetError& e) {
        // Only DatasetError is reworded; a StoreError raised inside passes through as it is.
        throw StoreError(QStringLiteral("Não foi possível preparar a demonstração: ") + e.userText());
    }
    // Called only after the commit, so listeners never see a change that did not commit.
    tables.storeChanged();
    return count;
}

} // namespace zarnel
