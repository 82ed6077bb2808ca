#pragma once
// The rules attached to the tables: numbering, ages, sex check, total-time
// text, and the hook the spreadsheet fills for the reaction time.
#include <QDate>
#include <QString>
#include <functional>

namespace zarnel {

class Table;
class EvaluationTables;

namespace rules {

// gruposBeforeInsert + avaliadosNewRecord on grupos and avaliados.
void attachNumbering(Table& t);
// avaliadosCalcFields: Idade from Nascimento and today (overridable for tests).
void attachAthleteRules(Table& avaliados, std::function<QDate()> today = {});
// mavalBeforePost (Avaliadoidade from the athletes table's current row) and
// mavalTempototalGetText.
void attachEvaluationRules(Table& maval, Table& avaliados);
// The same for a maval that no athletes table follows: the age comes from
// the evaluation's own copy of the birth date.
void attachEvaluationRules(Table& maval);
// protocolos: Protocolo 0..128.
void attachProtocolRules(Table& protocolos);
// savalAfterScroll: calls hook(reactionMs) when the reaction row becomes
// current; the spreadsheet installs the hook while it exists.
void attachSplitRules(Table& saval);
void setReactionHook(Table& saval, std::function<void(int)> hook);

// Ages: days / 365.25 rounded half to even; 0 when not computable.
int ageYears(const QDate& birth, const QDate& at);
// "%2.2d:%2.2d.%3.3d" of minutes, seconds, ms; hours dropped; empty 00:00.000.
QString totalTimeText(const QVariant& ms);

inline const char* const kSexMessage = "Sexo somente \"M\"asculino ou \"F\"eminino";

} // namespace rules
} // namespace zarnel
