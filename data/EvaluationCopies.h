#pragma once
// The catalogue data an evaluation keeps a copy of, taken from the row on
// which the catalogue table stands. Used by the test recording and by the
// evaluation editor's choosers, so both copy the same fields.
namespace zarnel {

class Table;
class Record;

// AvaliadoN, AvaliadoNome, AvaliadoApelido, AvaliadoNascimento,
// AvaliadoModalidade, AvaliadoPosicao, AvaliadoObservacao, AvaliadoSexo.
void copyAthleteInto(Table& maval, const Table& avaliados);
// GrupoN, GrupoTemporada, GrupoObservacao.
void copyGroupInto(Table& maval, const Table& grupos);
// ProtocoloD.
void copyProtocolInto(Table& maval, const Table& protocolos);

// The same from a row read by key (Table::lookup), no table moved.
void copyAthleteInto(Table& maval, const Record& athlete);
void copyGroupInto(Table& maval, const Record& group);
void copyProtocolInto(Table& maval, const Record& protocol);

} // namespace zarnel
