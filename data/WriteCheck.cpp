/*
 * Lets a file store write at once and asks a server store, through one prepared query, whether the
 * connected role holds INSERT or UPDATE on the table. Only a clear no becomes a refusal.
 */
#include "WriteCheck.h"
#include "Store.h"
#include <QSqlQuery>

namespace zarnel {

WriteRefusal writeRefusal(Store& store, const QString& table, WriteKind kind)
{
    if (!store.isServer())
        return {};
    // An unreachable server is refused before any query is tried on its connection.
    if (!store.reachable())
        return {WriteRefusal::Unreachable, serverUnreachableText(store.serverHostPort())};
    QSqlQuery q(store.db());
    q.prepare(QStringLiteral("SELECT has_table_privilege(?, ?)"));
    // Lowercased to match how the server folds an unquoted table name.
    q.addBindValue(table.toLower());
    q.addBindValue(kind == WriteKind::Insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"));
    // A question the server cannot answer is no refusal: the save says why.
    if (!q.exec() || !q.next() || q.value(0).toBool())
        return {};
    return {WriteRefusal::NoPermission,
            QStringLiteral("esta estação está sem permissão para gravar no servidor de dados %1").arg(store.serverHostPort())};
}

} // namespace zarnel
