#pragma once
// import-tables: the five tables of another installation (Paradox files)
// into the store, or a dry run of it, from the command line.
#include <QStringList>
#include <cstdio>

namespace zarnel {

// Runs the tool on its arguments (without the program's name). Rows whose
// number the store already has are asked about on in ("s" skips them, any
// other answer or the end of the input stops). Exit status: 0 imported or
// dry run done, 1 nothing written (a file, the store, numbers already there,
// the user), 2 a wrong command line.
int runImportTables(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in);

} // namespace zarnel
