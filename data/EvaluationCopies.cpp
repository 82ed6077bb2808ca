#include "EvaluationCopies.h"
#include "Table.h"

namespace zarnel {

namespace {

struct Pair {
    const char* to;
    const char* from;
};

void copy(Table& to, const Table& from, std::initializer_list<Pair> pairs)
{
    for (const Pair& p : pairs)
        to.fieldByName(QString::fromLatin1(p.to)).setValue(from.fieldByName(QString::fromLatin1(p.from)).value());
}

} // namespace

void copyAthleteInto(Table& maval, const Table& avaliados)
{
    copy(maval, avaliados,
         {{"AvaliadoN", "Avaliado"}, {"AvaliadoNome", "Nome"}, {"AvaliadoApelido", "Apelido"},
          {"AvaliadoNascimento", "Nascimento"}, {"AvaliadoModalidade", "Modalidade"}, {"AvaliadoPosicao", "Posicao"},
          {"AvaliadoObservacao", "Observacao"}, {"AvaliadoSexo", "Sexo"}});
}

void copyGroupInto(Table& maval, const Table& grupos)
{
    copy(maval, grupos, {{"GrupoN", "Grupo"}, {"GrupoTemporada", "Temporada"}, {"GrupoObservacao", "Observacao"}});
}

void copyProtocolInto(Table& maval, const Table& protocolos)
{
    copy(maval, protocolos, {{"ProtocoloD", "Descricao"}});
}

} // namespace zarnel
