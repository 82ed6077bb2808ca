#pragma once
// The tests' writer of tables in the other installation's form, through
// pxlib's own writer: a table of any fields, and a whole store written out
// as the five tables with their memo and primary index files.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

namespace zarnel {
class Store;
struct TableDef;
}

namespace zarnel::test {

struct LegacyField {
    QString name;
    int type = 0;    // pxlib's field type (pxfLong, pxfAlpha, ...)
    int length = 0;  // bytes in the record
};

// A table's stored fields as the other installation declares them.
QList<LegacyField> legacyFields(const TableDef& def);

class ParadoxWriter {
public:
    // Creates the table file (and the memo file when memoPath is given);
    // the first keyFields fields are its primary key. Throws std::runtime_error.
    ParadoxWriter(const QString& path, const QList<LegacyField>& fields, int keyFields, int codePage,
                  const QString& memoPath = QString());
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter&) = delete;
    ParadoxWriter& operator=(const ParadoxWriter&) = delete;

    // One record: null or invalid for an empty field, numbers, QDate, text
    // (written in the table's code page). Throws std::runtime_error.
    void add(const QVariantList& values);
    // Writes the primary index file beside the table and closes both.
    void close(const QString& indexPath = QString());

private:
    struct State;
    std::unique_ptr<State> s_;
};

struct LegacyWriteOptions {
    int codePage = 1252;
    bool upperCaseNames = false; // "MAVAL.DB" instead of "maval.DB"
    bool primaryIndex = true;
};

// The file name of a table as the other installation names it.
QString legacyFileName(const QString& table, bool upperCase = false);

// Every row of the store's five tables, in key order, into folder.
void writeStoreAsParadox(Store& store, const QString& folder, const LegacyWriteOptions& options = {});

} // namespace zarnel::test
