#pragma once
// The server side of a Store: the address, the session's counters behind
// writeStamp/dataVersion, and the notices other stations' commits send
// (LISTEN/NOTIFY from the tables' triggers), which make every open table
// re-read as another program's writes do. It also notices a lost link and
// reconnects once the server answers again.
#include "FieldDef.h"
#include "StoreAddress.h"
#include <QObject>
#include <QSqlDriver>
#include <QTimer>

namespace zarnel {

class Store;

class ServerLink : public QObject {
    Q_OBJECT
public:
    ServerLink(Store& store, ServerAddress address);

    const ServerAddress& address() const { return address_; }
    // The tables the store was opened with (what a backup copies).
    QList<TableDef> tables;
    // The name of the notices and of the change counter on the server.
    static QString channel() { return QStringLiteral("zarnel_mudancas"); }

    // Listens for other stations' commits on the (re)opened connection.
    void listen();
    // Own writes this session (trigger-kept) and the server's change
    // counter; unique values when the server cannot say, so that nothing
    // read before counts as current.
    quint64 ownWrites();
    qint64 othersVersion();

private slots:
    void noticed(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload);

private:
    void tick();
    // Returns {server counter, own writes}; false when the query failed.
    bool counters(qint64* all, qint64* own);

    Store& store_;
    ServerAddress address_;
    QTimer coalesce_;  // notices in a burst re-read once
    QTimer watch_;     // a lost link is retried while the program runs
    qint64 unknown_ = 0;
    qint64 rereadAt_ = -1; // the version the last notice's re-read was for
};

} // namespace zarnel
