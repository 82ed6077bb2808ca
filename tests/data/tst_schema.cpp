// The stored layout of the five tables, field by field, as the users and the
// other two programs rely on it: names, types, sizes, labels, widths, display
// pictures, and which fields are derived, hidden or not stored.
#include "data/Schema.h"
#include <QTest>

using namespace zarnel;

namespace {

// One row per stored field. A table's rows must be contiguous and in stored order, because a
// field's position is counted from its same-table neighbours.
struct Expected {
    const char* table;
    const char* name;
    FieldType type;
    int size;
    const char* label;   // as shown ("" = the field name)
    int width;           // display width given to the field (0 = none given)
    const char* format;  // display picture
    const char* flags;   // d = derived, c = calculated (not stored), h = hidden, e = edited as "0"
};

// One-letter aliases keep each row of the table short enough to read on one line.
constexpr auto I = FieldType::Integer;
constexpr auto A = FieldType::AutoInc;
constexpr auto T = FieldType::Text;
constexpr auto D = FieldType::Date;
constexpr auto N = FieldType::Number;
constexpr auto M = FieldType::Memo;

// The position of a row within its table's block is the index it must have in that table's field
// list.
const Expected kFields[] = {
    {"protocolos", "Protocolo", I, 0, "", 0, "", ""},
    {"protocolos", "Descricao", T, 50, "", 0, "", ""},
    {"protocolos", "Complemento", M, 0, "", 0, "", ""},

    {"grupos", "Grupo", A, 0, "", 0, "", ""},
    {"grupos", "Temporada", T, 40, "Grupo", 40, "", ""},
    {"grupos", "Observacao", T, 40, "Temporada", 0, "", ""},

    {"avaliados", "Avaliado", A, 0, "", 0, "", ""},
    {"avaliados", "Nome", T, 50, "", 0, "", ""},
    {"avaliados", "Apelido", T, 15, "", 0, "", ""},
    {"avaliados", "Nascimento", D, 0, "", 0, "", ""},
    {"avaliados", "Idade", I, 0, "", 0, "", "dc"},
    {"avaliados", "Sexo", T, 1, "", 0, "", ""},
    {"avaliados", "Modalidade", T, 50, "", 0, "", ""},
    {"avaliados", "Posicao", T, 50, "", 0, "", ""},
    {"avaliados", "Observacao", T, 50, "Observação", 0, "", ""},

    {"maval", "Avaliacao", I, 0, "Avaliação", 0, "", ""},
    {"maval", "AvaliadoNome", T, 50, "Nome", 0, "", ""},
    {"maval", "GrupoTemporada", T, 40, "Grupo", 40, "", ""},
    {"maval", "Avaliadoidade", I, 0, "Idade", 5, "", "d"},
    {"maval", "AvaliadoSexo", T, 1, "Sexo", 0, "", ""},
    {"maval", "Avaliadopesokg", N, 0, "Kg", 7, "##0.00", ""},
    {"maval", "Data", D, 0, "", 0, "", ""},
    {"maval", "ProtocoloD", T, 50, "Protocolo", 0, "", ""},
    {"maval", "Tipo", T, 12, "", 0, "", ""},
    {"maval", "AvaliadoNascimento", D, 0, "Nascimento", 0, "", ""},
    {"maval", "AvaliadoApelido", T, 15, "Apelido", 0, "", ""},
    {"maval", "AvaliadoModalidade", T, 50, "Modalidade", 0, "", ""},
    {"maval", "AvaliadoPosicao", T, 50, "Posição", 0, "", ""},
    {"maval", "AvaliadoObservacao", T, 255, "Observação", 50, "", ""},
    {"maval", "AvaliadoN", I, 0, "Avaliado", 0, "", ""},
    {"maval", "ProtocoloN", I, 0, "Protocolo", 0, "", "h"},
    {"maval", "GrupoN", I, 0, "Grupo", 0, "", "h"},
    {"maval", "GrupoObservacao", T, 40, "Observação", 0, "", ""},
    {"maval", "Observacoes", T, 255, "Observação", 50, "", ""},
    {"maval", "Qtdcorridas", I, 0, "N Corridas", 0, "##0", "de"},
    {"maval", "Npontos", I, 0, "N.Sens.", 8, "", "de"},
    {"maval", "Distanciatotal", I, 0, "M total", 8, "####0", "de"},
    {"maval", "Tempototal", I, 0, "T.ms total", 11, "", "de"},
    {"maval", "Velocidademaxima", N, 0, "M/S Max", 8, "###0.00", "de"},
    {"maval", "Velocidademinima", N, 0, "M/S Min", 0, "###0.00", "d"},
    {"maval", "Velocidademedia", N, 0, "M/S Med", 0, "###0.00", "d"},
    {"maval", "Kmhmax", N, 0, "Km/H Max", 8, "###0.00", "d"},
    {"maval", "kmhmin", N, 0, "Km/H Min", 8, "###0.00", "d"},
    {"maval", "kmhmed", N, 0, "Km/H Med", 8, "###0.00", "d"},
    {"maval", "Aceleracaomaxima", N, 0, "M/S² Max", 9, "##0.00", "de"},
    {"maval", "Aceleracaominima", N, 0, "M/S² Min", 0, "##0.00", "d"},
    {"maval", "Aceleracaomedia", N, 0, "M/S² Med", 0, "##0.00", "d"},
    {"maval", "fadiga", N, 0, "%Fadiga", 7, "##0.00", "d"},
    {"maval", "Avaliador", T, 80, "", 0, "", ""},

    {"saval", "Avaliacao", I, 0, "", 0, "", "h"},
    {"saval", "Sequencia", I, 0, "Sq.", 5, "", ""},
    {"saval", "Metros", I, 0, "M", 4, "", ""},
    {"saval", "Milisegundos", I, 0, "T.MS", 6, "", ""},
    {"saval", "Ms", N, 0, "M/S", 7, "##0.00", ""},
    {"saval", "Kmh", N, 0, "Km/H", 7, "##0.00", ""},
    {"saval", "Aceleracao", N, 0, "M/S²", 7, "##0.00", ""},
    {"saval", "Metrosacm", I, 0, "M", 6, "", ""},
    {"saval", "Milisegundosacm", I, 0, "T.MS", 7, "", ""},
    {"saval", "Msacm", N, 0, "M/S", 4, "#0.0", ""},
    {"saval", "Kmhacm", N, 0, "Km/H", 6, "##0.00", ""},
    {"saval", "Aceleracaoacm", N, 0, "M/S²", 6, "##0.00", ""},
};

// Searches the five schema tables by name. qFatal does not return, so a misspelt table name stops
// the run instead of yielding a dangling reference.
const TableDef& tableNamed(const QString& name)
{
    for (const TableDef* t : {&schema::protocolos(), &schema::grupos(), &schema::avaliados(), &schema::maval(),
                              &schema::saval()})
        if (t->name == name)
            return *t;
    qFatal("no table %s", qPrintable(name));
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    // The row names read "table position name". The position restarts at 0 whenever the table
    // changes: "protocolos 0 Protocolo", then "protocolos 1 Descricao", then "grupos 0 Grupo".
    void everyFieldInOrder_data()
    {
        QTest::addColumn<int>("row");
        int position = 0;
        const char* previous = "";
        for (int row = 0; row < int(std::size(kFields)); ++row) {
            position = qstrcmp(previous, kFields[row].table) == 0 ? position + 1 : 0;
            previous = kFields[row].table;
            QTest::addRow("%s %d %s", kFields[row].table, position, kFields[row].name) << row;
        }
    }

    // Only the row index is passed in, so the position is recounted. For grupos "Observacao" rows
    // 4 and 3 are grupos, and row 2 is protocolos and stops the count, giving position 2.
    void everyFieldInOrder()
    {
        QFETCH(int, row);
        const Expected& e = kFields[row];
        int position = 0;
        for (int r = row - 1; r >= 0 && qstrcmp(kFields[r].table, e.table) == 0; --r)
            ++position;
        const TableDef& t = tableNamed(QString::fromLatin1(e.table));
        // Guards at() against a schema with fewer fields than the list expects.
        QVERIFY(position < t.fields.size());
        const FieldDef& f = t.fields.at(position);
        const QString flags = QString::fromLatin1(e.flags);
        QCOMPARE(f.name, QString::fromUtf8(e.name));
        QCOMPARE(int(f.type), int(e.type));
        QCOMPARE(f.size, e.size);
        // An empty expected label means displayLabel must fall back to the field name.
        QCOMPARE(f.displayLabel(), *e.label ? QString::fromUtf8(e.label) : QString::fromUtf8(e.name));
        QCOMPARE(f.displayWidth, e.width);
        QCOMPARE(f.displayFormat, QString::fromUtf8(e.format));
        // Each flag letter maps to one property. Fields without "h" must be visible, and only "e"
        // fields carry the edit format "0".
        QCOMPARE(f.derived, flags.contains('d'));
        QCOMPARE(f.calculated, flags.contains('c'));
        QCOMPARE(f.visible, !flags.contains('h'));
        QCOMPARE(f.editFormat, flags.contains('e') ? QStringLiteral("0") : QString());
    }

    // The field count per table and its key. saval is the only table whose key has two fields.
    void noFieldBeyondTheList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QStringList>("key");
        QTest::newRow("protocolos") << "protocolos" << 3 << QStringList{"Protocolo"};
        QTest::newRow("grupos") << "grupos" << 3 << QStringList{"Grupo"};
        QTest::newRow("avaliados") << "avaliados" << 9 << QStringList{"Avaliado"};
        QTest::newRow("maval") << "maval" << 34 << QStringList{"Avaliacao"};
        QTest::newRow("saval") << "saval" << 12 << QStringList{"Avaliacao", "Sequencia"};
    }

    void noFieldBeyondTheList()
    {
        QFETCH(QString, table);
        QFETCH(int, fields);
        QFETCH(QStringList, key);
        int listed = 0;
        // The bool comparison adds 0 or 1, counting the list rows for this table.
        for (const Expected& e : kFields)
            listed += QString::fromLatin1(e.table) == table;
        // The list and the schema must both have this many fields. Together with the per-field
        // check, no field can be missing, extra or out of place.
        QCOMPARE(listed, fields);
        QCOMPARE(tableNamed(table).fields.size(), fields);
        QCOMPARE(QStringList(tableNamed(table).keyFields), key);
        // Exactly five tables exist.
        QCOMPARE(schema::all().size(), 5);
    }
};

// Returns a new heap object owned by the caller.
QObject* makeSchemaTest() { return new SchemaTest; }

#include "tst_schema.moc"
