#pragma once
// Which row stands under a key. A row deleted and made again under the same
// number (a capture service numbering from 1 after a restart, a lab that
// deletes and records again) is another row, though its key is the same.
// The store's own triggers give each row of a table with one integer key an
// identity when it is inserted (from a counter that never goes back) and
// drop it when the row goes; an update keeps it unless the key changes. A
// window notes the identity of the row it shows and acts only while it is
// still that one. The five tables themselves are not touched: the
// identities live in a table of the suite's own beside them.
#include "FieldDef.h"
#include <QSqlDatabase>

namespace zarnel {

namespace rowidentity {

// Whether rows of the table get an identity (exactly one integer key field).
bool kept(const TableDef& def);

// Makes the table of identities, its counter and each kept table's triggers
// when any is missing, in one transaction; nothing is written when all are
// there. Rows stored before have no identity (see read). Throws StoreError
// with the engine's failure as text.
void ensureOnFile(QSqlDatabase db, const QList<TableDef>& tables);
// The same on a server (row triggers of a function that runs as its owner,
// so a station's role needs no right on the table of identities). Returns
// false, writing nothing, when this role may not create them.
bool ensureOnServer(QSqlDatabase db, const QList<TableDef>& tables);

// The identity of the row under key: 0 when there is none (no such row, or
// one stored before identities were kept). lockForDelete (server, inside a
// transaction): held until the transaction ends, so the row cannot be
// replaced between the check and the write. -1 when it cannot be read.
qint64 read(QSqlDatabase db, const TableDef& def, qint64 key, bool server, bool lock);

} // namespace rowidentity

} // namespace zarnel
