#pragma once
// The protocols a new store starts with, and the import of a laboratory's
// own protocols from a tab-delimited file. Nothing here touches a store's
// existing protocols except an import the user asks for.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace zarnel {

class Store;

struct ProtocolEntry {
    int number = 0;        // the number the collector reports (0 to 128)
    QString description;   // upper case, at most 50 characters
    QString complement;    // free text
    bool operator==(const ProtocolEntry&) const = default;
};

// Common sprint protocols: 20, 30, 40 and 100 m in 10 m splits, 60 m and
// the RAST series of 6 x 35 m.
QList<ProtocolEntry> commonSprintProtocols();

// New stores get the common protocols unless the environment variable
// ZARNEL_PROTOCOL_SEED is "0" (a laboratory importing its own numbering).
bool protocolSeedWanted();

// Fills the protocols table of a store being created, in one transaction
// of its own or in the caller's. Throws StoreError.
void seedProtocols(const QSqlDatabase& db, bool ownTransaction = true);

// Reads a protocol file: one protocol per line, number TAB description
// [TAB complement]; empty lines and a first line of column titles are
// skipped; UTF-8, or Windows-1252 when the bytes are not UTF-8. Throws
// StoreError with a message naming the file and the line.
QList<ProtocolEntry> readProtocolFile(const QString& fileName);

struct ImportCount {
    int inserted = 0;
    int replaced = 0;
};

// Writes entries into the store in one transaction: new numbers are added,
// existing ones get the new description and complement. Evaluations keep
// the description they copied when recorded. Throws StoreError.
ImportCount importProtocols(Store& store, const QList<ProtocolEntry>& entries);

} // namespace zarnel
