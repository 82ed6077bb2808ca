#pragma once
// Tab-delimited exports: one line per record, fields separated by one TAB,
// Windows-1252, CR LF; a field never holds a TAB, CR or LF.
#include <QList>
#include <QStringList>

class QIODevice;

namespace zarnel {

class Table;

// TAB -> "_", CR deleted, LF -> "*" (so CR LF becomes one "*").
QString CleanExportText(const QString& text);
// The fields cleaned and joined by TABs, with CR LF, in Windows-1252.
QByteArray exportLine(const QStringList& fields);

// Display names of every field of a table, in field order.
QStringList exportHeading(const Table& t);
// Display texts of the current row of a table.
QStringList exportValues(const Table& t);

// Writes the evaluation export of the given rows of maval (visited in that
// order, each made current so saval holds its splits). Throws ExportError.
void writeEvaluationExport(QIODevice& out, const QString& fileName, Table& maval, Table& saval, const QList<int>& rows);

} // namespace zarnel
