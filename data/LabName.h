#pragma once
// The laboratory's name, printed on the reports. On a lab's server it is
// the lab's, kept in the suite's own table zarnel_parametros, so the office
// PC prints what the stations typed; the PC's setting "Laboratorio" is the
// file store's, and a server's until a name is kept there. The five tables
// stay as they are.
#include <QString>
#include <optional>

namespace zarnel {

class Store;

// The name kept on the server; nullopt on a file store, or when the server
// keeps none (no row, or a database that lacks the table).
std::optional<QString> serverLabName(Store& store);
// The name the reports print: the server's, else the PC's setting.
QString readLabName(Store& store);
// Keeps name on the server (when on one) and in the PC's setting. Throws
// StoreError when the server refuses it (a role that only reads, the server
// gone); the setting is then left as it was.
void writeLabName(Store& store, const QString& name);
// At the opening of a server store: creates the table when it is missing
// and this role may (the owner's start). Never throws.
void ensureLabNameTable(Store& store);

} // namespace zarnel
