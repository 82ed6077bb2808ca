#pragma once
#include <QString>

class QSqlError;

namespace zarnel {

// Portuguese text for a failed statement: SQLite's result code or the
// server's SQLSTATE mapped, the driver's English text never shown.
QString sqlErrorText(const QSqlError& e);

// A write refused for a key already taken (either engine).
bool isKeyViolation(const QSqlError& e);
// A write refused by a CHECK rule (either engine).
bool isCheckViolation(const QSqlError& e);

} // namespace zarnel
