#pragma once
// A store in use: evaluations with their splits, written and checkpointed
// so that the store file alone holds them.
#include <QString>

namespace zarnel::test {

// Creates zarnel.db in folder with `evaluations` evaluations of `splits`
// splits each, of athletes 1 to 3 (numbers 1 upward, athlete names "ATLETA NÚMERO n ..."); returns its path.
QString makeStore(const QString& folder, int evaluations = 30, int splits = 6);

// Runs statements on the store file through a connection of its own (as
// another program would) and checkpoints; false with a warning on failure.
bool alterStore(const QString& file, const QStringList& statements);

// Rows of a table as another connection reads them (-1 when unreadable).
int rowsIn(const QString& file, const QString& table);

} // namespace zarnel::test
