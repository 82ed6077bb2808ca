/*
 * Builds the printer's table definitions from the stored schema: reshape keeps only the fields
 * named in a Look table, in that table's order, and gives each one the printer's label, width and
 * format. maval and saval each build their definition once, on the first call, and return the same
 * object after that. s2 starts from a copy of maval's definition, so calling it also builds
 * maval's. attachTotalTimeText hooks the total-time text into any table that has a Tempototal
 * field.
 */
#include "PrintFields.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "data/TableRules.h"

namespace zarnel::printfields {

namespace {

// One printed field: the stored field's name and how the printer shows it. An empty format string
// gives the field an empty display format.
struct Look {
    const char* name;
    const char* label; // nullptr: the field name
    int width;
    const char* format;
};

// Order, labels, widths and formats of the printer's evaluations.
constexpr Look kMaval[] = {
    {"Avaliacao", "Avaliação", 4, ""},
    {"Data", nullptr, 10, ""},
    {"AvaliadoNome", "Nome", 50, ""},
    {"AvaliadoNascimento", "Nascimento", 3, ""},
    {"AvaliadoSexo", "Sexo", 1, ""},
    {"Avaliadoidade", "Idade", 3, ""},
    {"Avaliadopesokg", "Kg", 6, "##0.00"},
    {"AvaliadoApelido", "Apelido", 15, ""},
    {"ProtocoloD", "Protocolo", 50, ""},
    {"Tipo", nullptr, 12, ""},
    {"GrupoTemporada", "Grupo", 40, ""},
    {"AvaliadoObservacao", "Observação", 50, ""},
    {"AvaliadoN", "Avaliado", 5, ""},
    {"ProtocoloN", "Prot.", 6, ""},
    {"GrupoN", "Grupo", 5, ""},
    {"AvaliadoModalidade", "Modalidade", 50, ""},
    {"AvaliadoPosicao", "Posição", 50, ""},
    {"GrupoObservacao", "Observação", 40, ""},
    {"Qtdcorridas", "N Corridas", 5, "####0"},
    {"Npontos", "N.Sens.", 8, ""},
    {"Distanciatotal", "M total", 5, "####0"},
    {"Tempototal", "T.ms total", 9, ""},
    {"Velocidademaxima", "M/S Max", 6, "##0.00"},
    {"Velocidademinima", "M/S Min", 6, "##0.00"},
    {"Velocidademedia", "M/S Med", 6, "##0.00"},
    {"Kmhmax", "Km/H Max", 6, "##0.00"},
    {"kmhmin", "Km/H Min", 6, "##0.00"},
    {"kmhmed", "Km/H Med", 6, "##0.00"},
    {"Aceleracaomaxima", "M/S² Max", 6, "##0.00"},
    {"Aceleracaominima", "M/S² Min", 6, "##0.00"},
    {"Aceleracaomedia", "M/S² Med", 6, "##0.00"},
    {"fadiga", "%Fadiga", 7, "##0.00"},
    {"Observacoes", "Observação", 50, ""},
    {"Avaliador", nullptr, 80, ""},
};

// saval's splits in the printer's order; an entry with a null label shows the field name.
constexpr Look kSaval[] = {
    {"Avaliacao", nullptr, 10, ""},
    {"Sequencia", "Seq", 4, "##0"},
    {"Metros", "M", 5, "###0"},
    {"Milisegundos", "T", 6, "####0"},
    {"Ms", "M/S", 6, "##0.0"},
    {"Kmh", "Km/H", 6, "##0.0"},
    {"Aceleracao", "M/S²", 6, "##0.0"},
    {"Metrosacm", nullptr, 10, ""},
    {"Milisegundosacm", nullptr, 10, ""},
    {"Msacm", nullptr, 10, ""},
    {"Kmhacm", nullptr, 10, ""},
    {"Aceleracaoacm", nullptr, 10, ""},
};

// Stored fields that looks does not name are dropped. Each name in looks must be a field of
// stored, because its index is used unchecked. Every kept field is made visible and not
// calculated, so kMaval's 34 entries give 34 visible fields; the key fields are copied as they
// stand.
template <size_t N>
TableDef reshape(const TableDef& stored, const Look (&looks)[N])
{
    TableDef t;
    t.name = stored.name;
    t.keyFields = stored.keyFields;
    for (const Look& l : looks) {
        FieldDef d = stored.fields.at(stored.indexOf(QLatin1String(l.name)));
        d.label = l.label ? QString::fromUtf8(l.label) : QString();
        d.displayWidth = l.width;
        d.displayFormat = QString::fromUtf8(l.format);
        d.visible = true;
        d.calculated = false;
        t.fields << d;
    }
    return t;
}

} // namespace

const TableDef& maval()
{
    static const TableDef def = [] {
        TableDef t = reshape(schema::maval(), kMaval);
        // reshape made every field visible, so these two are hidden afterwards; they stay in the
        // definition.
        t.fields[t.indexOf(QStringLiteral("ProtocoloN"))].visible = false;
        t.fields[t.indexOf(QStringLiteral("GrupoN"))].visible = false;
        return t;
    }();
    return def;
}

const TableDef& saval()
{
    static const TableDef def = reshape(schema::saval(), kSaval);
    return def;
}

const TableDef& s2()
{
    static const TableDef def = [] {
        // A copy of maval's definition, so s2's changes leave maval untouched; the loop shows
        // ProtocoloN and GrupoN again.
        TableDef t = maval();
        t.name = QStringLiteral("s2");
        t.keyFields.clear();
        for (FieldDef& d : t.fields) {
            d.visible = true;
            if (d.name == QLatin1String("AvaliadoNome"))
                d.displayWidth = 49;
            if (d.name == QLatin1String("ProtocoloD"))
                d.displayWidth = 30;
        }
        return t;
    }();
    return def;
}

void attachTotalTimeText(Table& t)
{
    // A table without Tempototal is left as it is.
    if (Field* f = t.findField(QStringLiteral("Tempototal")))
        f->onGetText = [](const QVariant& v) { return rules::totalTimeText(v); };
}

} // namespace zarnel::printfields
