/*
 * Defines the five tables of the store once each. A make function builds each one with the f
 * helper and then adjusts fields that f cannot set. Each accessor keeps its TableDef in a
 * function-local static, and all() returns copies in a fixed order. TableDef::indexOf, the name
 * lookup that Record and the filters rely on, is defined here too.
 */
#include "Schema.h"

namespace zarnel::schema {

namespace {

// Builds one FieldDef. Arguments left out keep size 0, empty label and format, width 0 and derived
// false.
FieldDef f(const char* name, FieldType t, int size = 0, const char* label = "", int width = 0,
           const char* format = "", bool derived = false)
{
    FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = t;
    d.size = size;
    d.label = QString::fromUtf8(label);
    d.displayWidth = width;
    d.displayFormat = QString::fromUtf8(format);
    d.derived = derived;
    return d;
}

// One-letter aliases keep the field lists below short enough to read as tables.
constexpr auto I = FieldType::Integer;
constexpr auto A = FieldType::AutoInc;
constexpr auto T = FieldType::Text;
constexpr auto D = FieldType::Date;
constexpr auto N = FieldType::Number;
constexpr auto M = FieldType::Memo;

TableDef makeProtocolos()
{
    TableDef t;
    t.name = QStringLiteral("protocolos");
    // Protocolo is a plain Integer key rather than AutoInc, so its numbers are given by the
    // program.
    t.fields = {f("Protocolo", I), f("Descricao", T, 50), f("Complemento", M)};
    t.keyFields = {QStringLiteral("Protocolo")};
    return t;
}

TableDef makeGrupos()
{
    TableDef t;
    t.name = QStringLiteral("grupos");
    t.fields = {f("Grupo", A), f("Temporada", T, 40, "Grupo", 40), f("Observacao", T, 40, "Temporada")};
    t.keyFields = {QStringLiteral("Grupo")};
    return t;
}

TableDef makeAvaliados()
{
    TableDef t;
    t.name = QStringLiteral("avaliados");
    // f has no parameter for calculated, so Idade is set to both derived and calculated here.
    FieldDef idade = f("Idade", I, 0, "", 0, "", true);
    idade.calculated = true;
    t.fields = {f("Avaliado", A),        f("Nome", T, 50),        f("Apelido", T, 15),
                f("Nascimento", D),      idade,                   f("Sexo", T, 1),
                f("Modalidade", T, 50),  f("Posicao", T, 50),     f("Observacao", T, 50, "Observação")};
    t.keyFields = {QStringLiteral("Avaliado")};
    return t;
}

TableDef makeMaval()
{
    TableDef t;
    t.name = QStringLiteral("maval");
    t.fields = {
        f("Avaliacao", I, 0, "Avaliação"),
        f("AvaliadoNome", T, 50, "Nome"),
        f("GrupoTemporada", T, 40, "Grupo", 40),
        f("Avaliadoidade", I, 0, "Idade", 5, "", true),
        f("AvaliadoSexo", T, 1, "Sexo"),
        f("Avaliadopesokg", N, 0, "Kg", 7, "##0.00"),
        f("Data", D),
        f("ProtocoloD", T, 50, "Protocolo"),
        f("Tipo", T, 12),
        f("AvaliadoNascimento", D, 0, "Nascimento"),
        f("AvaliadoApelido", T, 15, "Apelido"),
        f("AvaliadoModalidade", T, 50, "Modalidade"),
        f("AvaliadoPosicao", T, 50, "Posição"),
        f("AvaliadoObservacao", T, 255, "Observação", 50),
        f("AvaliadoN", I, 0, "Avaliado"),
        f("ProtocoloN", I, 0, "Protocolo"),
        f("GrupoN", I, 0, "Grupo"),
        f("GrupoObservacao", T, 40, "Observação"),
        f("Observacoes", T, 255, "Observação", 50),
        f("Qtdcorridas", I, 0, "N Corridas", 0, "##0", true),
        f("Npontos", I, 0, "N.Sens.", 8, "", true),
        f("Distanciatotal", I, 0, "M total", 8, "####0", true),
        f("Tempototal", I, 0, "T.ms total", 11, "", true),
        f("Velocidademaxima", N, 0, "M/S Max", 8, "###0.00", true),
        f("Velocidademinima", N, 0, "M/S Min", 0, "###0.00", true),
        f("Velocidademedia", N, 0, "M/S Med", 0, "###0.00", true),
        f("Kmhmax", N, 0, "Km/H Max", 8, "###0.00", true),
        f("kmhmin", N, 0, "Km/H Min", 8, "###0.00", true),
        f("kmhmed", N, 0, "Km/H Med", 8, "###0.00", true),
        f("Aceleracaomaxima", N, 0, "M/S² Max", 9, "##0.00", true),
        f("Aceleracaominima", N, 0, "M/S² Min", 0, "##0.00", true),
        f("Aceleracaomedia", N, 0, "M/S² Med", 0, "##0.00", true),
        f("fadiga", N, 0, "%Fadiga", 7, "##0.00", true),
        f("Avaliador", T, 80),
    };
    // A second pass over the built list hides ProtocoloN and GrupoN and gives six count and
    // maximum fields the edit format "0".
    for (FieldDef& d : t.fields) {
        if (d.name == QLatin1String("ProtocoloN") || d.name == QLatin1String("GrupoN"))
            d.visible = false;
        if (d.name == QLatin1String("Qtdcorridas") || d.name == QLatin1String("Npontos")
            || d.name == QLatin1String("Distanciatotal") || d.name == QLatin1String("Tempototal")
            || d.name == QLatin1String("Velocidademaxima") || d.name == QLatin1String("Aceleracaomaxima"))
            d.editFormat = QStringLiteral("0");
    }
    // One Integer key makes maval a table that rowidentity keeps.
    t.keyFields = {QStringLiteral("Avaliacao")};
    // The viewer and the spreadsheet look evaluations up by athlete.
    t.indexes = {{QStringLiteral("AvaliadoN")}};
    return t;
}

TableDef makeSaval()
{
    TableDef t;
    t.name = QStringLiteral("saval");
    FieldDef av = f("Avaliacao", I);
    av.visible = false;
    t.fields = {
        av,
        f("Sequencia", I, 0, "Sq.", 5),
        f("Metros", I, 0, "M", 4),
        f("Milisegundos", I, 0, "T.MS", 6),
        f("Ms", N, 0, "M/S", 7, "##0.00"),
        f("Kmh", N, 0, "Km/H", 7, "##0.00"),
        f("Aceleracao", N, 0, "M/S²", 7, "##0.00"),
        f("Metrosacm", I, 0, "M", 6),
        f("Milisegundosacm", I, 0, "T.MS", 7),
        f("Msacm", N, 0, "M/S", 4, "#0.0"),
        f("Kmhacm", N, 0, "Km/H", 6, "##0.00"),
        f("Aceleracaoacm", N, 0, "M/S²", 6, "##0.00"),
    };
    // With two key fields, saval rows get no identities.
    t.keyFields = {QStringLiteral("Avaliacao"), QStringLiteral("Sequencia")};
    return t;
}

} // namespace

// Each static is built on the first call only, and C++ makes that first initialization happen once
// even across threads.
const TableDef& protocolos() { static const TableDef d = makeProtocolos(); return d; }
const TableDef& grupos() { static const TableDef d = makeGrupos(); return d; }
const TableDef& avaliados() { static const TableDef d = makeAvaliados(); return d; }
const TableDef& maval() { static const TableDef d = makeMaval(); return d; }
const TableDef& saval() { static const TableDef d = makeSaval(); return d; }

// Returns copies, in the order protocolos, grupos, avaliados, maval, saval.
QList<TableDef> all() { return {protocolos(), grupos(), avaliados(), maval(), saval()}; }

} // namespace zarnel::schema

namespace zarnel {
int TableDef::indexOf(const QString& field) const
{
    // Filters look fields up by name for every row: the exact spelling first.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == field)
            return i;
    // The second pass ignores case, so "avaliadon" finds "AvaliadoN" only here.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    // -1 is what Record treats as an unknown name.
    return -1;
}
} // namespace zarnel
