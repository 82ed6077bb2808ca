#pragma once
// The rows of one SELECT read through the engine's own statement interface,
// for readers of many rows at once (exports, lists): each value is taken as
// it is stored, without the driver's per-row copies, which cost more than
// the read. On a server store the driver reads; tables read the portable way.
#include "Record.h"
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace zarnel {

class OddValueNotices;
class Store;

class StoreRowReader {
public:
    // Prepares the statement. Throws DatasetError naming table.
    StoreRowReader(Store& store, const QString& select, const QString& table);
    // The same over an SQLite connection (sqlite3*) of the caller's own, such
    // as a reading thread's.
    StoreRowReader(void* sqliteConnection, const QString& select, const QString& table);
    ~StoreRowReader();
    StoreRowReader(const StoreRowReader&) = delete;
    StoreRowReader& operator=(const StoreRowReader&) = delete;

    // Steps to the next row; false after the last. Throws DatasetError.
    bool next();
    // A value of the current row: null, qlonglong, double, QString or
    // QByteArray, as the store holds it.
    QVariant value(int column) const;

    // The same value without a QVariant, for readers that convert millions
    // of values themselves: its kind, then the one accessor that fits.
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // A Text value's bytes as the store holds them (UTF-8); valid until the
    // next call on this reader.
    QByteArrayView utf8(int column) const;

    // The kind and the value that fits it, in one call into the engine (an
    // export reads tens of millions): integer for Integer, real for Real,
    // utf8 for Text (valid as utf8()'s).
    struct Cell {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView utf8;
    };
    Cell cell(int column) const;

    // The row as a table of def reads it: the statement's columns are the
    // stored fields storedIdx, in that order, converted as the table
    // converts them (calculated fields left empty); values of the wrong
    // kind are named through notices.
    Record record(const TableDef& def, const std::vector<int>& storedIdx, OddValueNotices& notices) const;

private:
    void prepare(void* sqliteConnection, const QString& select);
    friend class StoreRowWriter; // copies stored values without converting them
    QString table_;
    void* statement_ = nullptr; // sqlite3_stmt*
    std::unique_ptr<QSqlQuery> server_; // on a server store
    mutable QByteArray text_; // the server's last text, for utf8()
};

} // namespace zarnel
