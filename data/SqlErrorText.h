#pragma once
#include <QString>

class QSqlError;

namespace zarnel {

// Portuguese text for a failed statement: SQLite's result code mapped, the
// driver's English text never shown.
QString sqlErrorText(const QSqlError& e);

} // namespace zarnel
