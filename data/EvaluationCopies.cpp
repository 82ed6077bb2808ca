/*
 * Copies catalogue values into an evaluation row by fixed lists of name pairs. Each public
 * function hands one list to one of two copy helpers: one reads the source value from a table's
 * current row, the other from a record. Every value is written through the target field's
 * setValue, so it is coerced and validated. A refused value throws partway through the list and
 * leaves the earlier pairs already written.
 */
#include "EvaluationCopies.h"
#include "Table.h"

namespace zarnel {

namespace {

// A target field of maval and the source field whose value it takes, both as Latin-1 literals.
struct Pair {
    const char* to;
    const char* from;
};

void copy(Table& to, const Table& from, std::initializer_list<Pair> pairs)
{
    for (const Pair& p : pairs)
        to.fieldByName(QString::fromLatin1(p.to)).setValue(from.fieldByName(QString::fromLatin1(p.from)).value());
}

void copy(Table& to, const Record& from, std::initializer_list<Pair> pairs)
{
    for (const Pair& p : pairs)
        to.fieldByName(QString::fromLatin1(p.to)).setValue(from.value(QString::fromLatin1(p.from)));
}

// Pairs are copied in list order, so Avaliado goes into AvaliadoN first and Sexo into AvaliadoSexo
// last.
constexpr std::initializer_list<Pair> kAthlete = {
    {"AvaliadoN", "Avaliado"}, {"AvaliadoNome", "Nome"}, {"AvaliadoApelido", "Apelido"},
    {"AvaliadoNascimento", "Nascimento"}, {"AvaliadoModalidade", "Modalidade"}, {"AvaliadoPosicao", "Posicao"},
    {"AvaliadoObservacao", "Observacao"}, {"AvaliadoSexo", "Sexo"}};
constexpr std::initializer_list<Pair> kGroup = {
    {"GrupoN", "Grupo"}, {"GrupoTemporada", "Temporada"}, {"GrupoObservacao", "Observacao"}};
constexpr std::initializer_list<Pair> kProtocol = {{"ProtocoloD", "Descricao"}};

} // namespace

void copyAthleteInto(Table& maval, const Table& avaliados) { copy(maval, avaliados, kAthlete); }
void copyGroupInto(Table& maval, const Table& grupos) { copy(maval, grupos, kGroup); }
void copyProtocolInto(Table& maval, const Table& protocolos) { copy(maval, protocolos, kProtocol); }
void copyAthleteInto(Table& maval, const Record& athlete) { copy(maval, athlete, kAthlete); }
void copyGroupInto(Table& maval, const Record& group) { copy(maval, group, kGroup); }
void copyProtocolInto(Table& maval, const Record& protocol) { copy(maval, protocol, kProtocol); }

} // namespace zarnel
