#pragma once
// Whether this station may write a table now, asked before a save so that
// a save bound to fail is not tried (and what was typed is not lost to
// it): on a server, whether it answers and whether this station's role
// may write the table. A file store's own checks came at its opening.
#include <QString>

namespace zarnel {

class Store;

enum class WriteKind { Insert, Update };

struct WriteRefusal {
    enum Why { None, Unreachable, NoPermission } why = None;
    // Why not, in Portuguese, without a final stop: "o servidor de dados
    // H:P não responde", "esta estação está sem permissão ...".
    QString text;
    explicit operator bool() const { return why != None; }
};

// Whether the write may go ahead. Never throws.
WriteRefusal writeRefusal(Store& store, const QString& table, WriteKind kind);

} // namespace zarnel
