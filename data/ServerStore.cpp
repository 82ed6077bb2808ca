// The Store's PostgreSQL side: connecting, checking and creating the tables
// on the server, the session, change detection and the backup into a
// SQLite file. The SQLite side stays in Store.cpp.
#include "ConnectFailure.h"
#include "ProtocolSeed.h"
#include "ServerLink.h"
#include "RowIdentities.h"
#include "StoreWatch.h"
#include "SqlErrorText.h"
#include "Store.h"
#include "StoreRowWriter.h"
#include "StoredValue.h"
#include "Table.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <libpq-fe.h>
#include <algorithm>
#include <cstdio>

namespace zarnel {

namespace {

// The driver's libpq connection (its metatype is named after the typedef
// or the struct, depending on how the driver was built).
PGconn* libpqConnection(const QSqlDatabase& d)
{
    if (!d.isValid() || !d.driver())
        return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// Column and table names on the server are lower case: unquoted names in
// any statement of the suite then find them too.
QString name(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

QString serverType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Number: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Memo: return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// The family a server's data_type belongs to, as the SQLite side compares
// type affinities.
QString family(const QString& dataType)
{
    const QString t = dataType.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("bigint") || t == QLatin1String("smallint"))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("char")) || t == QLatin1String("text"))
        return QStringLiteral("TEXT");
    if (t == QLatin1String("double precision") || t == QLatin1String("real") || t == QLatin1String("numeric"))
        return QStringLiteral("REAL");
    if (t == QLatin1String("date"))
        return QStringLiteral("DATE");
    return t.toUpper();
}

QString family(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Text:
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Number: return QStringLiteral("REAL");
    }
    return QString();
}

QString quoteOption(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString refusedAsOlder(const QString& what)
{
    return QStringLiteral("o banco de dados do servidor é de uma versão anterior ou está incompleto: %1. "
                          "Ele não foi alterado; atualize-o ou restaure um backup.").arg(what);
}

// Every write statement bumps the server's change counter and the
// session's own count, and tells the other stations after its commit.
const char* const kChangeFunction =
    "CREATE OR REPLACE FUNCTION zarnel_mudou() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
    "BEGIN\n"
    "  PERFORM nextval('zarnel_mudancas');\n"
    "  PERFORM set_config('zarnel.escritas',\n"
    "      (coalesce(nullif(current_setting('zarnel.escritas', true), ''), '0')::bigint + 1)::text, false);\n"
    "  PERFORM pg_notify('zarnel_mudancas', TG_TABLE_NAME);\n"
    "  RETURN NULL;\n"
    "END $f$";

// Held while the tables are created, so two stations starting on a new
// database at the same moment do not both create them.
constexpr qint64 kCreateLock = 0x7a61726e656c; // "zarnel"

} // namespace

// ---- ServerLink --------------------------------------------------------------

ServerLink::ServerLink(Store& store, ServerAddress address) : store_(store), address_(std::move(address))
{
    coalesce_.setSingleShot(true);
    coalesce_.setInterval(100);
    connect(&coalesce_, &QTimer::timeout, this, [this] {
        // Not in the middle of our own transaction: after it.
        if (store_.inTransaction()) {
            coalesce_.start();
            return;
        }
        // A burst of notices, or one sent by hand, re-reads only when a
        // commit moved the version.
        const qint64 v = othersVersion();
        if (v == rereadAt_)
            return;
        rereadAt_ = v;
        store_.rereadTables();
    });
    watch_.setInterval(1000);
    connect(&watch_, &QTimer::timeout, this, &ServerLink::tick);
    watch_.start();
}

void ServerLink::listen()
{
    QSqlDriver* d = store_.db().driver();
    if (!d)
        return;
    d->subscribeToNotification(channel());
    connect(d, &QSqlDriver::notification, this, &ServerLink::noticed, Qt::UniqueConnection);
}

void ServerLink::noticed(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload)
{
    if (name != channel() || source == QSqlDriver::SelfSource)
        return;
    // Any role may notify the channel: only the tables' own notices count.
    const QString table = payload.toString();
    if (std::none_of(tables.begin(), tables.end(), [&](const TableDef& t) { return t.name.toLower() == table; }))
        return;
    if (!coalesce_.isActive())
        coalesce_.start();
}

void ServerLink::tick()
{
    // A link the driver found broken (the server restarted, the network
    // went) is tried again; the windows re-read once it is back.
    if (!store_.inTransaction() && store_.connectionLost())
        store_.reachable();
}

bool ServerLink::counters(qint64* all, qint64* own)
{
    if (store_.connectionLost())
        return false; // nothing to ask until the link is back
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    // The version is the server's snapshot: which transactions had
    // committed when the statement ran. A read made while another station's
    // transaction is open is kept under a snapshot that lists it as running,
    // so its commit moves the version whether or not its notice has come
    // (the sequence moves when a statement runs, before the commit). Any
    // write transaction moves it, a rolled-back one of our own too.
    if (!q.exec(QStringLiteral("SELECT txid_current_snapshot()::text, current_setting('zarnel.escritas', true)"))
        || !q.next())
        return false;
    *all = qint64(qHash(q.value(0).toString(), 0x7a61726e) & 0x3fffffffffffffff);
    *own = q.value(1).toLongLong();
    return true;
}

quint64 ServerLink::ownWrites()
{
    qint64 all = 0, own = 0;
    if (!counters(&all, &own))
        return quint64(1) << 62 | quint64(++unknown_);
    return quint64(own);
}

qint64 ServerLink::othersVersion()
{
    qint64 all = 0, own = 0;
    if (!counters(&all, &own))
        return -2 - ++unknown_;
    // The snapshot: a commit counts once it is made, notices or not.
    return all;
}

// ---- Store on a server -------------------------------------------------------

QString Store::serverHostPort() const { return server_ ? server_->address().hostPort() : QString(); }

Store::Store(const ServerAddress& server, const QString& localFolder, const QList<TableDef>& tables, int busyTimeoutMs)
    : fileName_(server.display())
    , connection_(QStringLiteral("zarnel-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , busyTimeout_(std::max(0, busyTimeoutMs))
    , localFolder_(QDir(localFolder).absolutePath())
    , server_(std::make_unique<ServerLink>(*this, server))
{
    const QString problem = openServer(tables);
    if (!problem.isEmpty()) {
        server_.reset();
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        failed_ = true;
        throw StoreError(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2").arg(fileName_, problem));
    }
    server_->listen();
}

QString Store::openServer(const QList<TableDef>& tables)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    if (!db.isValid())
        return QStringLiteral("o acesso a servidores PostgreSQL não está instalado nesta estação (pacote libqt6sql6-psql).");
    const ServerAddress& a = server_->address();
    server_->tables = tables;
    QStringList options;
    bool timeoutGiven = false, keepalivesGiven = false, nameGiven = false;
    for (const auto& [key, value] : a.params) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else
            options << key + QLatin1Char('=') + quoteOption(value);
        timeoutGiven |= key == QLatin1String("connect_timeout");
        keepalivesGiven |= key.startsWith(QLatin1String("keepalives")) || key == QLatin1String("tcp_user_timeout");
        nameGiven |= key == QLatin1String("application_name");
    }
    // A server that does not answer is told within seconds, at start and
    // when the network goes during work.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=5");
    if (!keepalivesGiven)
        options << QStringLiteral("keepalives_idle=5") << QStringLiteral("keepalives_interval=2")
                << QStringLiteral("keepalives_count=3") << QStringLiteral("tcp_user_timeout=10000");
    if (!nameGiven)
        options << QStringLiteral("application_name=zarnel");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        return connectFailureText(db.lastError().text(), a.hostPort());
    setUpSession();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList present;
    if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()")))
        return sqlErrorText(q.lastError());
    while (q.next())
        present << q.value(0).toString();
    q.finish();
    isNew_ = std::none_of(tables.begin(), tables.end(),
                          [&](const TableDef& t) { return present.contains(t.name.toLower()); });
    if (isNew_) {
        // Created in one transaction, under a lock, or not at all.
        try {
            exec(QStringLiteral("BEGIN"), QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2"));
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kCreateLock),
                 QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2"));
            QSqlQuery again(db);
            again.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                                      "AND table_name = 'maval'"));
            const bool createdMeanwhile = again.next() && again.value(0).toInt() > 0;
            again.finish();
            if (!createdMeanwhile) {
                exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS zarnel_mudancas"),
                     QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2"));
                exec(QString::fromLatin1(kChangeFunction), QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2"));
                for (const TableDef& t : tables)
                    createServerTable(t);
            }
            exec(QStringLiteral("COMMIT"), QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2"));
        } catch (const StoreError& e) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return e.text();
        }
        isNew_ = false;
    }
    try {
        for (const TableDef& t : tables)
            checkServerTable(t);
    } catch (const StoreError& e) {
        return e.text();
    }
    if (!q.exec(QStringLiteral("SELECT last_value FROM zarnel_mudancas")))
        return refusedAsOlder(QStringLiteral("falta o contador de mudanças \"zarnel_mudancas\""));
    q.finish();
    // An office PC's role may not make them: its windows only read.
    identities_ = rowidentity::ensureOnServer(db, tables);
    return QString();
}

void Store::setUpSession()
{
    QSqlQuery q(db());
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(busyTimeout_));
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    q.exec(QStringLiteral("SET DateStyle = ISO"));
}

void Store::checkServerTable(const TableDef& def)
{
    QHash<QString, QString> declared; // column -> data_type
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name = ?"));
    q.addBindValue(def.name.toLower());
    if (!q.exec())
        throw StoreError(sqlErrorText(q.lastError()));
    while (q.next())
        declared.insert(q.value(0).toString(), q.value(1).toString());
    if (declared.isEmpty())
        throw StoreError(QStringLiteral("a tabela \"%1\" não existe no banco de dados. O banco de dados não foi "
                                        "alterado; restaure um backup.").arg(def.name));
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        const auto it = declared.constFind(f.name.toLower());
        if (it == declared.constEnd())
            throw StoreError(QStringLiteral("a tabela \"%1\" está danificada: falta o campo \"%2\".").arg(def.name, f.name));
        if (family(*it) != family(f))
            throw StoreError(QStringLiteral("a tabela \"%1\" está danificada: o campo \"%2\" tem o tipo %3 "
                                            "em vez de %4. O banco de dados não foi alterado; restaure um backup.")
                                 .arg(def.name, f.name, *it, serverType(f)));
    }
    // Without its trigger a station's writes would not reach the others.
    // Read from the catalogue: information_schema.triggers hides the
    // triggers of tables a role may only read (an office PC).
    q.prepare(QStringLiteral("SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                             "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = ? "
                             "AND t.tgname = 'zarnel_mudou'"));
    q.addBindValue(def.name.toLower());
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        throw StoreError(refusedAsOlder(QStringLiteral("a tabela \"%1\" não avisa as outras estações das mudanças")
                                            .arg(def.name)));
}

void Store::createServerTable(const TableDef& def)
{
    const QString failure = QStringLiteral("Não foi possível criar as tabelas em \"%1\": %2");
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        QString c = name(f.name) + QLatin1Char(' ') + serverType(f);
        if (def.name == QLatin1String("protocolos") && f.name == QLatin1String("Protocolo"))
            c += QStringLiteral(" CHECK (\"protocolo\" BETWEEN 0 AND 128)");
        cols << c;
    }
    QStringList keys;
    for (const QString& k : def.keyFields)
        keys << name(k);
    if (keys.isEmpty())
        cols.prepend(name(rowIdColumn()) + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    else
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1Char(',')));
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name(def.name), cols.join(QStringLiteral(", "))), failure);
    for (const QStringList& fields : def.indexes) {
        QStringList ic;
        for (const QString& f : fields)
            ic << name(f);
        exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                 .arg(name(def.name + QLatin1Char('_') + fields.join(QLatin1Char('_'))), name(def.name), ic.join(QLatin1Char(','))),
             failure);
    }
    exec(QStringLiteral("CREATE TRIGGER zarnel_mudou AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1 "
                        "FOR EACH STATEMENT EXECUTE FUNCTION zarnel_mudou()").arg(name(def.name)),
         failure);
    if (def.name == QLatin1String("protocolos") && protocolSeedWanted())
        seedProtocols(db(), false);
}

bool Store::connectionLost() const
{
    if (!server_)
        return false;
    QSqlDatabase d = db();
    if (!d.isOpen())
        return true;
    PGconn* c = libpqConnection(d);
    return !c || PQstatus(c) != CONNECTION_OK;
}

bool Store::serverTransactionFailed() const
{
    PGconn* c = libpqConnection(db());
    return !c || PQtransactionStatus(c) != PQTRANS_INTRANS;
}

bool Store::reachable()
{
    if (!server_)
        return true;
    if (!connectionLost()) {
        // The link may be gone without libpq knowing yet.
        if (QSqlQuery(db()).exec(QStringLiteral("SELECT 1")))
            return true;
        if (!connectionLost())
            return true; // a refused statement, not a lost link
    }
    if (depth_ > 0) {
        // The transaction died with the link; nothing of it was kept.
        depth_ = 0;
        doomed_ = false;
        noteWrite();
    }
    // A new connection under a new name. The old one goes first with its
    // driver: the statements prepared on it are then dropped with it, not
    // freed one by one over a link that is gone.
    const QString fresh = QStringLiteral("zarnel-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool opened = false;
    {
        QSqlDatabase d = QSqlDatabase::cloneDatabase(connection_, fresh);
        opened = d.open();
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(fresh);
        return false;
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_ = fresh;
    releaseStatements();
    setUpSession();
    server_->listen();
    tablesReconnected();
    noteWrite();
    rereadTables();
    return true;
}

void Store::releaseStatements()
{
    // The driver frees a prepared statement on the connection it has when
    // the query goes; after a reconnect, or at close, that is the wrong one.
    for (Table* t : tables_) {
        t->qBlock_.reset();
        t->qGroups_.reset();
        t->qFetch_.reset();
        t->qInsert_.reset();
        t->qDelete_.reset();
        t->qUpdates_.clear();
    }
}

void Store::tablesReconnected()
{
    // Statements prepared on the old session are gone with it.
    for (Table* t : tables_) {
        if (t->active() && !t->readOnly()) {
            try {
                t->prepare();
            } catch (...) {
                // Prepared again at its next open.
            }
        }
    }
}

void Store::throwServerFailure(const QSqlError& e, const QString& failure)
{
    const QString text = failure.arg(fileName_, sqlErrorText(e));
    if (connectionLost())
        throw StoreUnreachableError(text);
    const QString state = e.nativeErrorCode();
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        throw StoreBusyError(text);
    throw StoreError(text);
}

bool Store::backupServerTo(const QString& target, QString* error) const
{
    auto setError = [&](const QString& e) { if (error) *error = e; return false; };
    const QString tmp = target + QStringLiteral(".part");
    const auto removeTmp = [&tmp] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(tmp + QString::fromLatin1(suffix));
    };
    removeTmp();
    QSqlDatabase src = db();
    // One snapshot of the whole database: a recording committing meanwhile
    // is in the copy whole or not at all.
    if (!QSqlQuery(src).exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return setError(sqlErrorText(QSqlQuery(src).lastError()));
    const auto endRead = [&src] { QSqlQuery(src).exec(QStringLiteral("ROLLBACK")); };
    QString failure;
    try {
        const QList<TableDef>& defs = server_->tables;
        Store copy(tmp, defs, Store::Durability::Shared);
        Transaction tx(copy);
        for (const TableDef& def : defs) {
            // Only what the server holds: not the protocols a new file starts with.
            QSqlQuery clear(copy.db());
            if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(name(def.name))))
                throw StoreError(sqlErrorText(clear.lastError()));
            QStringList cols;
            std::vector<const FieldDef*> fields;
            for (const FieldDef& f : def.fields)
                if (!f.calculated) {
                    cols << f.name;
                    fields.push_back(&f);
                }
            QStringList quotedCols;
            for (const QString& c : cols)
                quotedCols << name(c);
            QSqlQuery q(src);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(quotedCols.join(QLatin1Char(',')), name(def.name))))
                throw StoreError(sqlErrorText(q.lastError()));
            StoreRowWriter out(copy, def.name, cols);
            QVariantList row;
            while (q.next()) {
                row.clear();
                for (size_t i = 0; i < fields.size(); ++i)
                    row << toStoredValue(*fields[i], fromStoredValue(*fields[i], q.value(int(i))));
                out.insert(row);
            }
        }
        tx.commit();
    } catch (const Error& e) {
        failure = e.text();
    }
    endRead();
    if (!failure.isEmpty()) {
        removeTmp();
        return setError(failure);
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        removeTmp();
        return setError(QStringLiteral("não foi possível gravar \"%1\"").arg(target));
    }
    return true;
}

} // namespace zarnel
