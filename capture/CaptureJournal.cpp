#include "CaptureJournal.h"
#include "data/Store.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zarnel {

namespace {
QString failure(const Store& s, const QSqlQuery& q)
{
    return QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2")
        .arg(s.fileName(), q.lastError().text());
}
} // namespace

CaptureJournal::CaptureJournal(Store& store) : store_(store)
{
    QSqlQuery q(store_.db());
    if (!store_.db().tables().contains(tableName())) {
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (Sequencia INTEGER NOT NULL PRIMARY KEY, "
                                   "Posicao INTEGER NOT NULL, Mensagem BLOB NOT NULL)")
                        .arg(tableName())))
            throw StoreError(failure(store_, q));
    }
    q.finish();
    if (q.exec(QStringLiteral("SELECT MAX(Sequencia) FROM %1").arg(tableName())) && q.next())
        lastSeq_ = q.value(0).toLongLong();
    q.finish();
}

qint64 CaptureJournal::append(int slot, std::span<const uchar> message)
{
    const qint64 seq = lastSeq_ + 1;
    QSqlQuery q(store_.db());
    q.prepare(QStringLiteral("INSERT INTO %1 (Sequencia, Posicao, Mensagem) VALUES (?, ?, ?)").arg(tableName()));
    q.addBindValue(seq);
    q.addBindValue(slot);
    q.addBindValue(QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())));
    // Without an open transaction the statement commits by itself.
    if (!q.exec())
        throw StoreError(failure(store_, q));
    q.finish();
    lastSeq_ = seq;
    return seq;
}

void CaptureJournal::clearThrough(qint64 seq)
{
    if (seq <= clearedThrough_)
        return;
    QSqlQuery q(store_.db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE Sequencia <= ?").arg(tableName()));
    q.addBindValue(seq);
    if (!q.exec())
        throw StoreError(failure(store_, q));
    q.finish();
    // Inside a transaction the rows may still come back with a rollback.
    if (!store_.inTransaction())
        clearedThrough_ = seq;
}

std::vector<CaptureJournal::Entry> CaptureJournal::entries() const
{
    std::vector<Entry> out;
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Sequencia, Posicao, Mensagem FROM %1 ORDER BY Sequencia").arg(tableName())))
        throw StoreError(QStringLiteral("Não foi possível ler o banco de dados \"%1\": %2")
                             .arg(store_.fileName(), q.lastError().text()));
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toByteArray()});
    return out;
}

bool CaptureJournal::isEmpty() const
{
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    const bool any = q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName())) && q.next() && q.value(0).toLongLong() > 0;
    return !any;
}

} // namespace zarnel
