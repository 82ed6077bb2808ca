#pragma once
// The import of another installation's five tables (Paradox files read by
// pxlib) into the store, in one transaction: values field by field as the
// store defines them, text from the tables' code page, stored figures kept
// as they are (checked against a recomputation, never changed), nothing
// overwritten. A dry run reads everything and writes nothing.
#include "ImportReport.h"
#include <QString>
#include <functional>

namespace zarnel {

class Store;

// What to do with rows whose number the store already has.
enum class ClashChoice {
    Stop, // write nothing
    Skip  // import the others, keep what the store has
};

struct ImportOptions {
    bool dryRun = true;
    ClashChoice clashes = ClashChoice::Stop;
};

// Told as rows are read and written: done of total (total may grow once
// the rows to write are known). False cancels: nothing is written.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// The table files of a folder as the five tables name them, in any letter
// case ("maval.DB", "MAVAL.db"), with their memo files.
struct LegacyFiles {
    struct Table {
        QString name;  // the store's table
        QString path;  // empty when missing
        QString memo;  // the memo file (.mb), empty when there is none
        QString index; // the primary index (.px), empty when there is none
    };
    QList<Table> tables;
    QStringList problems; // missing or ambiguous files, in Portuguese
    static LegacyFiles find(const QString& folder);
};

// Runs the import (or the dry run) of folder into store. Never throws: a
// refused file or store is in the report (Outcome::Refused, error).
ImportReport importTables(const QString& folder, Store& store, const ImportOptions& options,
                          const ImportProgress& progress = {});

} // namespace zarnel
