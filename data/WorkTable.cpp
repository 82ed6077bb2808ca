/*
 * Keeps one table in its own store file at an absolute path: openExisting opens it only when the
 * file exists and the store accepts it, rebuild starts it empty, and close, also run on
 * destruction, releases the table and then the store.
 */
#include "WorkTable.h"
#include <QFile>
#include <QFileInfo>

namespace zarnel {

WorkTable::WorkTable(const QString& fileName, const TableDef& def)
    : fileName_(QFileInfo(fileName).absoluteFilePath()), def_(def)
{
}

WorkTable::~WorkTable() { close(); }

void WorkTable::close()
{
    if (table_)
        table_->close();
    // The table was built on *store_, so it is released before the store.
    table_.reset();
    store_.reset();
}

bool WorkTable::openExisting()
{
    close();
    if (!QFileInfo::exists(fileName_))
        return false;
    try {
        store_ = std::make_unique<Store>(fileName_, QList<TableDef>{def_});
    } catch (const StoreError&) {
        return false;
    }
    table_ = std::make_unique<Table>(*store_, def_);
    table_->open();
    return true;
}

void WorkTable::rebuild()
{
    close();
    // The file goes together with its -wal and -shm companions, and a failed removal is handled
    // just below.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(fileName_ + QString::fromLatin1(suffix));
    const bool stillThere = QFileInfo::exists(fileName_);
    store_ = std::make_unique<Store>(fileName_, QList<TableDef>{def_});
    // The file could not be deleted: empty it all the same.
    if (stillThere)
        store_->recreateTable(def_);
    table_ = std::make_unique<Table>(*store_, def_);
    table_->open();
}

} // namespace zarnel
