/*
 * Builds a small laboratory's five tables as rows of QVariants in legacy field order, computing
 * each evaluation's split figures and totals with the metrics functions. Each table is sorted by
 * its key and written to Paradox files through ParadoxWriter. The same file reads a store's tables
 * back in that form, leaving out calculated fields and normalising each value by field type, so
 * store rows and fixture rows compare as equal lists. storeSnapshot turns the whole store into one
 * text, with doubles given by their bits. defOf, keyCount and keyLess link every table name to its
 * schema definition and key order, and throw for names outside the five tables.
 */
#include "LabTables.h"
#include "data/Metrics.h"
#include "data/ProtocolSeed.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/TableRules.h"
#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zarnel::test {

namespace {

// Maps a table name to one of the five schema definitions. Any other name throws, so every helper
// below that takes a name fails loudly on a misspelt table.
const TableDef& defOf(const QString& table)
{
    for (const TableDef* d : {&schema::protocolos(), &schema::grupos(), &schema::avaliados(), &schema::maval(),
                              &schema::saval()})
        if (d->name == table)
            return *d;
    throw std::runtime_error("no such table");
}

// Builds a row in legacyFields order. A field absent from values gets an invalid QVariant, which
// normalised later treats as an empty field.
QVariantList rowOf(const TableDef& def, const QVariantMap& values)
{
    QVariantList row;
    for (const LegacyField& f : legacyFields(def))
        row << values.value(f.name);
    return row;
}

// A value as the comparison sees it: integers, doubles by their bits,
// text (empty text counts as empty field), ISO dates.
QVariant normalised(const FieldDef& f, const QVariant& v)
{
    // Null and invalid both become an invalid QVariant, so an empty field read from the store and
    // a value the fixture never set compare equal.
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return v.toInt();
    case FieldType::Number: return v.toDouble();
    case FieldType::Date:
        // A QDate becomes ISO text. A value already read as text from the store is kept as it
        // stands, so both sides end up as the same string.
        return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    case FieldType::Text:
    // Empty text becomes null, so an empty string on one side and a null on the other are not
    // reported as a difference.
    case FieldType::Memo: return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
    }
    return v;
}

QString canonical(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("<vazio>");
    // A double is written as the 16 hex digits of its 64-bit pattern. Two snapshots are then equal
    // only when every double is the same bit for bit, not merely when they print alike.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return QStringLiteral("d:%1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    // The i:, d: and t: prefixes keep an integer 5, a double 5 and the text "5" from producing the
    // same cell.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return QStringLiteral("i:%1").arg(v.toLongLong());
    return QStringLiteral("t:") + v.toString();
}

int keyCount(const QString& table) { return int(defOf(table).keyFields.size()); }

// Compares the first keys columns as integers, so every table's key is taken to sit at the start
// of the row. Equal keys return false, which lets std::stable_sort keep duplicate keys in the
// order they were added.
bool keyLess(const QVariantList& a, const QVariantList& b, int keys)
{
    for (int k = 0; k < keys; ++k)
        if (a[k].toInt() != b[k].toInt())
            return a[k].toInt() < b[k].toInt();
    return false;
}

} // namespace

LabTables LabTables::smallLab()
{
    LabTables lab;
    for (const ProtocolEntry& e : commonSprintProtocols()) {
        // Protocol 1's complement is replaced by a longer text with accents, so the protocols
        // table carries a memo value with non-ASCII letters.
        QString complement = e.complement;
        if (e.number == 1)
            complement = QStringLiteral("Partida parada; sensores a cada 10 m. Observação: aquecimento de 15 minutos "
                                        "antes da execução, em pista coberta.");
        // An empty complement is stored as a null QVariant, matching normalised's rule that empty
        // text counts as an empty field.
        lab.rows[QStringLiteral("protocolos")] << QVariantList{e.number, e.description,
                                                               complement.isEmpty() ? QVariant() : QVariant(complement)};
    }
    lab.rows[QStringLiteral("grupos")] << QVariantList{1, QStringLiteral("ATLETISMO SUB-18"), QStringLiteral("TEMPORADA 2023")}
                                       << QVariantList{2, QStringLiteral("SELEÇÃO FEMININA"), QStringLiteral("TEMPORADA 2024")};
    const TableDef& av = schema::avaliados();
    lab.rows[QStringLiteral("avaliados")]
        << rowOf(av, {{"Avaliado", 1}, {"Nome", QStringLiteral("MARIA DA CONCEIÇÃO")}, {"Apelido", QStringLiteral("CONCEIÇÃO")},
                      {"Nascimento", QDate(2005, 3, 4)}, {"Sexo", QStringLiteral("F")},
                      {"Modalidade", QStringLiteral("ATLETISMO")}, {"Posicao", QStringLiteral("VELOCISTA")},
                      {"Observacao", QStringLiteral("LESÃO NO JOELHO EM 2023")}})
        << rowOf(av, {{"Avaliado", 2}, {"Nome", QStringLiteral("JOÃO GONÇALVES")}, {"Apelido", QStringLiteral("JOÃO")},
                      {"Nascimento", QDate(2004, 11, 20)}, {"Sexo", QStringLiteral("M")},
                      {"Modalidade", QStringLiteral("FUTEBOL")}, {"Posicao", QStringLiteral("ATACANTE")}})
        << rowOf(av, {{"Avaliado", 3}, {"Nome", QStringLiteral("ANA LÚCIA ARAÚJO")}, {"Apelido", QStringLiteral("ANINHA")},
                      {"Nascimento", QDate(2006, 7, 15)}, {"Sexo", QStringLiteral("F")},
                      {"Modalidade", QStringLiteral("VÔLEI")}, {"Posicao", QStringLiteral("PONTA")}});

    // Worked count of saval rows: 101 has a reaction (180 ms) and three splits, giving 4 rows. 102
    // has no reaction and six splits, giving 6. 103 has a reaction and two splits, one of them 0
    // metres, giving 3. 104 has four splits, and 105 has a reaction and one split. That is 4 + 6 +
    // 3 + 4 + 2 = 19 rows, the count the import tests expect.
    lab.addEvaluation(101, 1, 1, 2, 3, 180, {{10, 1890}, {10, 1120}, {10, 1030}});
    lab.addEvaluation(102, 2, 2, 6, 1, 0, {{35, 5120}, {35, 5210}, {35, 5300}, {35, 5390}, {35, 5480}, {35, 5630}});
    lab.addEvaluation(103, 3, 2, 1, 2, 205, {{10, 1950}, {0, 1100}}, QStringLiteral("REPETIR: ESCORREGOU NA SAÍDA"));
    lab.addEvaluation(104, 1, 1, 1, 2, 0, {{10, 1900}, {10, 1150}, {10, 1920}, {10, 1170}});
    // Evaluation 105 has one 60 m split in 7450 ms. Its computed maximum speed (60 / 7450 * 1000,
    // about 8.05) is afterwards overwritten with 8.5 in the stored row.
    lab.addEvaluation(105, 2, 1, 4, 1, 170, {{60, 7450}});
    // Stored by another program's arithmetic: imported as it is, and the
    // check says where a recomputation would differ.
    lab.row(QStringLiteral("maval"), 105)[lab.column(QStringLiteral("maval"), QStringLiteral("Velocidademaxima"))] = 8.5;
    return lab;
}

// Looks up the athlete, group and protocol by key first, so they must already be in rows; an
// unknown key throws from row. The splits are then turned into saval rows one by one, and the
// totals over all of them go into one maval row.
void LabTables::addEvaluation(int number, int athlete, int group, int protocol, int npontos, int reactionMs,
                              const QList<QPair<int, int>>& splits, const QString& observation)
{
    const QVariantList& a = row(QStringLiteral("avaliados"), athlete);
    const QVariantList& g = row(QStringLiteral("grupos"), group);
    const QVariantList& p = row(QStringLiteral("protocolos"), protocol);
    auto athleteField = [&](const char* f) { return a[column(QStringLiteral("avaliados"), QString::fromLatin1(f))]; };

    QList<metrics::SplitRow> rows;
    // A positive reactionMs adds a sequence-0 row with no distance and empty figures, both to the
    // list the aggregates see and to saval. A zero leaves it out, as for 102 and 104.
    if (reactionMs > 0) {
        rows.append({0, 0, reactionMs, 0, 0});
        this->rows[QStringLiteral("saval")] << QVariantList{number, 0, 0, reactionMs, QVariant(), QVariant(), QVariant(),
                                                            QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    metrics::Accumulated acc;
    double previous = 0;
    int seq = 1;
    for (const auto& [metres, ms] : splits) {
        // previous carries the last split's f.ms into the next split's figures. It is passed as 0
        // whenever startsRun says this sequence opens a run.
        const bool first = metrics::startsRun(seq, npontos);
        const metrics::SplitFigures f = metrics::splitFigures(metres, ms, first ? 0 : previous);
        // acc is fed back on every split, so each saval row carries the running totals that
        // accumulate returns. first tells accumulate where a run begins.
        acc = metrics::accumulate(first, metres, ms, f, acc);
        previous = f.ms;
        rows.append({seq, metres, ms, f.ms, f.acceleration});
        this->rows[QStringLiteral("saval")] << QVariantList{number, seq, metres, ms, f.ms, f.kmh, f.acceleration,
                                                            acc.metres, acc.timeMs, acc.ms, acc.kmh, acc.acceleration};
        ++seq;
    }
    const metrics::Aggregates t = metrics::aggregates(rows, npontos);
    // The date follows the number: 101 falls one day after the base day, and 105 five days after.
    const QDate date = QDate(2024, 3, 1).addDays(number - 100);
    const QDate birth = athleteField("Nascimento").toDate();
    // The weight varies with the number. For example, 101 % 7 = 3, so 55.35 + 3 * 2.125 = 61.725.
    // Odd numbers get Tipo "Cabo" and even ones "Telemetria". The age is taken from birth to the
    // evaluation's date by rules::ageYears.
    this->rows[QStringLiteral("maval")] << rowOf(
        schema::maval(),
        {{"Avaliacao", number}, {"AvaliadoNome", athleteField("Nome")}, {"GrupoTemporada", g[1]},
         {"Avaliadoidade", rules::ageYears(birth, date)}, {"AvaliadoSexo", athleteField("Sexo")},
         {"Avaliadopesokg", 55.35 + number % 7 * 2.125}, {"Data", date}, {"ProtocoloD", p[1]},
         {"Tipo", number % 2 ? QStringLiteral("Cabo") : QStringLiteral("Telemetria")}, {"AvaliadoNascimento", birth},
         {"AvaliadoApelido", athleteField("Apelido")}, {"AvaliadoModalidade", athleteField("Modalidade")},
         {"AvaliadoPosicao", athleteField("Posicao")}, {"AvaliadoObservacao", athleteField("Observacao")},
         {"AvaliadoN", athlete}, {"ProtocoloN", protocol}, {"GrupoN", group}, {"GrupoObservacao", g[2]},
         {"Observacoes", observation.isEmpty() ? QVariant() : QVariant(observation)}, {"Qtdcorridas", t.runs},
         {"Npontos", npontos}, {"Distanciatotal", t.distance}, {"Tempototal", t.totalTime},
         {"Velocidademaxima", t.maxSpeed}, {"Velocidademinima", t.minSpeed}, {"Velocidademedia", t.meanSpeed},
         {"Kmhmax", t.kmhMax}, {"kmhmin", t.kmhMin}, {"kmhmed", t.kmhMean}, {"Aceleracaomaxima", t.maxAcc},
         {"Aceleracaominima", t.minAcc}, {"Aceleracaomedia", t.meanAcc}, {"fadiga", t.fadiga},
         {"Avaliador", QStringLiteral("PROF. ANTÔNIO")}});
}

// A table with an entry in fields uses that declaration (upper-case names, a dropped or retyped
// field). Any other table uses the schema's legacy fields.
QList<LegacyField> LabTables::fieldsOf(const QString& table) const
{
    return fields.contains(table) ? fields.value(table) : legacyFields(defOf(table));
}

// Gives the field's position in the table's declared fields, so it follows any override. Names
// must match exactly, so once the names are upper-cased, "Sexo" throws.
int LabTables::column(const QString& table, const QString& field) const
{
    const QList<LegacyField> f = fieldsOf(table);
    for (int i = 0; i < f.size(); ++i)
        if (f[i].name == field)
            return i;
    throw std::runtime_error("no such field");
}

// Matches the first column as an integer and returns a reference, so callers edit the fixture in
// place. When keys repeat, the first match wins; a missing key throws. rows[table] inserts an
// empty list for an unknown table before throwing.
QVariantList& LabTables::row(const QString& table, int key)
{
    for (QVariantList& r : rows[table])
        if (r[0].toInt() == key)
            return r;
    throw std::runtime_error("no such row");
}

void LabTables::write(const QString& folder, const LegacyWriteOptions& options) const
{
    const QDir dir(folder);
    for (const TableDef& def : schema::all()) {
        const QList<LegacyField> f = fieldsOf(def.name);
        // The writer gets a memo file path only when some field has type code 0x0C; otherwise it
        // gets an empty QString.
        const bool memo = std::any_of(f.begin(), f.end(), [](const LegacyField& x) { return x.type == 0x0C; });
        const QString file = dir.filePath(legacyFileName(def.name, options.upperCaseNames));
        // base is the path without its extension, so the memo and index files sit beside the table
        // file with the same stem and matching letter case.
        const QString base = file.left(file.lastIndexOf(QLatin1Char('.')));
        QList<QVariantList> sorted = rows.value(def.name);
        const int keys = keyCount(def.name);
        // Rows are written in key order whatever order the fixture added them in. Rows with
        // repeated keys keep their insertion order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [keys](const QVariantList& a, const QVariantList& b) { return keyLess(a, b, keys); });
        ParadoxWriter w(file, f, keys, options.codePage,
                        memo ? base + (options.upperCaseNames ? QStringLiteral(".MB") : QStringLiteral(".mb")) : QString());
        for (const QVariantList& r : sorted)
            w.add(r);
        // An empty QString is passed as the index path when options.primaryIndex is false.
        w.close(options.primaryIndex ? base + (options.upperCaseNames ? QStringLiteral(".PX") : QStringLiteral(".px"))
                                     : QString());
    }
}

// Reads a store table's non-calculated fields in schema order, sorted by the key fields, and
// normalises each value. Column and key names are lower-cased and double-quoted for the SQL. An
// SQL failure throws with the database error's text.
QList<QVariantList> storeRows(Store& store, const QString& table)
{
    const TableDef& def = defOf(table);
    QList<const FieldDef*> stored;
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        stored << &f;
        columns << QLatin1Char('"') + f.name.toLower() + QLatin1Char('"');
    }
    QStringList keys;
    for (const QString& k : def.keyFields)
        keys << QLatin1Char('"') + k.toLower() + QLatin1Char('"');
    QSqlQuery q(store.db());
    // The rows are read once, front to back.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(columns.join(QLatin1Char(',')), table, keys.join(QLatin1Char(',')))))
        throw std::runtime_error(q.lastError().text().toStdString());
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < stored.size(); ++i)
            r << normalised(*stored[i], q.value(i));
        out << r;
    }
    return out;
}

// Normalises the fixture's rows the same way, sorted by key as write sorts them. Each stored field
// takes the fixture value at the same index. QList::value gives an invalid QVariant past the row's
// end, and that becomes an empty field.
QList<QVariantList> normalisedRows(const LabTables& lab, const QString& table)
{
    const TableDef& def = defOf(table);
    QList<const FieldDef*> stored;
    for (const FieldDef& f : def.fields)
        if (!f.calculated)
            stored << &f;
    QList<QVariantList> sorted = lab.rows.value(table);
    const int keys = keyCount(table);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [keys](const QVariantList& a, const QVariantList& b) { return keyLess(a, b, keys); });
    QList<QVariantList> out;
    for (const QVariantList& row : sorted) {
        QVariantList r;
        for (int i = 0; i < stored.size(); ++i)
            r << normalised(*stored[i], row.value(i));
        out << r;
    }
    return out;
}

// Writes one "[table]" line per table in schema::all order, then one line per row with its cells
// joined by '|'. Equal strings therefore mean equal stored values, bit for bit.
QString storeSnapshot(Store& store)
{
    QStringList lines;
    for (const TableDef& def : schema::all()) {
        lines << QStringLiteral("[%1]").arg(def.name);
        for (const QVariantList& r : storeRows(store, def.name)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << canonical(v);
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace zarnel::test
