#pragma once
// Tab-delimited exports: one line per record, fields separated by one TAB,
// Windows-1252, CR LF; a field never holds a TAB, CR or LF.
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

namespace zarnel {

class Table;
class WholeFile;

// TAB -> "_", CR deleted, LF -> "*" (so CR LF becomes one "*").
QString CleanExportText(const QString& text);
// The fields cleaned and joined by TABs, with CR LF, in Windows-1252.
QByteArray exportLine(const QStringList& fields);

// Display names of every field of a table, in field order.
QStringList exportHeading(const Table& t);
// Display texts of the current row of a table.
QStringList exportValues(const Table& t);

// An export file written whole or not at all: the lines go to a temporary
// file beside the target, which replaces the target only once complete, so a
// full disk never leaves a cut file that looks like an export. Every failure
// throws ExportError in Portuguese.
class ExportFile {
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    const QString& path() const { return path_; }
    void write(const QByteArray& bytes);
    void commit();

private:
    [[noreturn]] void failWriting();
    QString path_;
    std::unique_ptr<WholeFile> file_;
};

// Told after each block of evaluations written (and once before the first):
// how many of how many; false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes the evaluation export of the given rows of maval, in that order:
// each evaluation with its saval detail rows; maval ends on the last one.
// False when progress stopped it (the file is then not to be committed).
// Throws ExportError or DatasetError.
bool writeEvaluationExport(ExportFile& out, Table& maval, Table& saval, const QList<int>& rows,
                           const ExportProgress& progress = {});

} // namespace zarnel
