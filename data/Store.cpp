#include "Store.h"
#include "ServerLink.h"
#include "SqlErrorText.h"
#include "Table.h"
#include "ProtocolSeed.h"
#include "StoreWatch.h"
#include "RowIdentities.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>

namespace zarnel {

namespace {

QString sqlType(const FieldDef& f)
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

// How the engine reads a declared column type (its type affinity rules), so
// that "VARCHAR(50)" and "TEXT" count alike but "TEXT" for an integer does not.
QString affinity(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

bool looksLikeSqlite(const QString& file, bool* empty)
{
    QFile f(file);
    *empty = false;
    if (!f.open(QIODevice::ReadOnly))
        return true; // let SQLite report what is wrong
    const QByteArray head = f.read(16);
    if (head.isEmpty()) {
        *empty = true;
        return true;
    }
    return head == QByteArray("SQLite format 3\0", 16);
}

} // namespace

Store::Store(const QString& fileName, const QList<TableDef>& tables, int busyTimeoutMs, Durability durability)
    : fileName_(QFileInfo(fileName).absoluteFilePath())
    , connection_(QStringLiteral("zarnel-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , busyTimeout_(std::max(0, busyTimeoutMs))
    , durability_(durability)
    , localFolder_(QFileInfo(fileName_).absolutePath())
{
    const QFileInfo info(fileName_);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("A pasta do programa \"%1\" não existe.").arg(folder));
    if (info.isDir())
        throw StoreError(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": no lugar do arquivo há "
                                        "uma pasta com esse nome. Remova ou renomeie a pasta e abra o programa novamente.")
                             .arg(fileName_));
    if (info.exists()) {
        bool empty = false;
        if (!looksLikeSqlite(fileName_, &empty))
            throw StoreError(QStringLiteral("O arquivo \"%1\" não é um banco de dados do sistema. "
                                            "Ele não foi alterado; verifique o arquivo ou restaure um backup.")
                                 .arg(fileName_));
        isNew_ = empty;
        // Refused up front: every recording would fail on it. The folder
        // first: on a read-only disk the file is read-only too, and freeing
        // the file would not help. The engine keeps its write-ahead files
        // beside the store.
        if (!QFileInfo(folder).isWritable())
            throw StoreError(QStringLiteral("A pasta do banco de dados \"%1\" não permite gravação; nenhum teste "
                                            "poderia ser gravado. Libere a gravação da pasta e abra o programa novamente.")
                                 .arg(fileName_));
        // The owner's write bit counts even for a user the system lets
        // write anyway.
        if (!info.isWritable() || !(QFile::permissions(fileName_) & QFileDevice::WriteOwner))
            throw StoreError(QStringLiteral("O banco de dados \"%1\" está somente para leitura; nenhum teste poderia "
                                            "ser gravado. Libere a gravação do arquivo e abra o programa novamente.")
                                 .arg(fileName_));
    } else if (!QFileInfo(folder).isWritable()) {
        throw StoreError(QStringLiteral("Não é possível criar o banco de dados \"%1\": "
                                        "a pasta não permite gravação.").arg(fileName_));
    }

    const QString problem = openAndCheck(tables);
    if (!problem.isEmpty()) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        failed_ = true;
        throw StoreError(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2")
                             .arg(fileName_, problem));
    }
    {
        const QVariant h = db().driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            handle_ = *static_cast<sqlite3* const*>(h.data());
    }
    // Another program's commits show in the windows without a key pressed.
    if (durability_ == Durability::Shared)
        watch_ = std::make_unique<StoreWatch>([this] { return dataVersion(); }, [this] { return inTransaction(); },
                                              [this] { rereadTables(); });
}

namespace {
// The page count the file's header gives (page size at bytes 16-17, count
// at 28-31, big-endian) against the file's length: a file cut short holds
// fewer pages. Only judged while no write-ahead log is pending, as a
// checkpoint under way grows the file after its header.
bool headerAgreesWithSize(const QString& fileName)
{
    if (QFileInfo(fileName + QStringLiteral("-wal")).size() > 0)
        return true;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return false;
    auto byte = [&](int i) { return quint32(quint8(h[i])); };
    quint32 pageSize = byte(16) << 8 | byte(17);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
    // The count is kept only when bytes 24 and 92 agree (writers since 3.7.0).
    if (h.mid(24, 4) != h.mid(92, 4) || pages == 0 || pageSize < 512)
        return true;
    return f.size() >= qint64(pages) * qint64(pageSize);
}
} // namespace

QString Store::openAndCheck(const QList<TableDef>& tables)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(fileName_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout_));
    if (!db.open())
        return sqlErrorText(db.lastError());
    QString problem;
    {
        QSqlQuery q(db);
        // Damage shows up here before anything is written. A large store is
        // not read whole at every start (a million evaluations take seconds):
        // its header must agree with the file's size, and damage elsewhere
        // is reported as such when its page is read.
        if (QFileInfo(fileName_).size() > kWholeCheckBytes) {
            if (!headerAgreesWithSize(fileName_))
                problem = QStringLiteral("o arquivo está danificado (a verificação do banco de dados encontrou erros). "
                                         "O arquivo não foi alterado; restaure um backup.");
        } else if (!q.exec(QStringLiteral("PRAGMA quick_check")))
            problem = sqlErrorText(q.lastError());
        else if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            // The engine's findings are English and for a developer only.
            problem = QStringLiteral("o arquivo está danificado (a verificação do banco de dados encontrou erros). "
                                     "O arquivo não foi alterado; restaure um backup.");
        }
        q.finish();
    }
    if (!problem.isEmpty())
        return problem;
    {
        // A file system mounted read-only opens without complaint.
        QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0
            && sqlite3_db_readonly(*static_cast<sqlite3* const*>(h.data()), "main") == 1)
            return QStringLiteral("o arquivo está somente para leitura; nenhum teste poderia ser gravado.");
    }
    // A file that holds none of the tables (just created by another program
    // starting at the same moment, say) is as new as no file.
    if (!isNew_) {
        const QStringList present = db.tables();
        isNew_ = std::none_of(tables.begin(), tables.end(),
                              [&](const TableDef& t) { return present.contains(t.name, Qt::CaseInsensitive); });
    }
    // Every check reads only: a refused store keeps its bytes.
    try {
        for (const TableDef& t : tables)
            checkTable(t);
    } catch (const StoreError& e) {
        return e.text();
    }
    {
        QSqlQuery q(db);
        const bool scratch = durability_ == Durability::Scratch;
        if (!q.exec(scratch ? QStringLiteral("PRAGMA journal_mode=MEMORY") : QStringLiteral("PRAGMA journal_mode=WAL")))
            problem = sqlErrorText(q.lastError());
        q.finish();
        if (problem.isEmpty())
            q.exec(scratch ? QStringLiteral("PRAGMA synchronous=OFF") : QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    if (!problem.isEmpty())
        return problem;
    try {
        for (const TableDef& t : tables)
            ensureTable(t);
    } catch (const StoreError& e) {
        return e.text();
    }
    if (durability_ == Durability::Shared) {
        // Without them a replaced row passes for the one a window shows,
        // as before; the store stays usable.
        try {
            rowidentity::ensureOnFile(db, tables);
            identities_ = true;
        } catch (const StoreError&) {
        }
    }
    return QString();
}

Store::~Store()
{
    watch_.reset();
    versionQuery_.reset();
    for (Table* t : tables_)
        t->attached_ = false;
    if (failed_)
        return;
    if (server_) {
        // Over a lost link the statements go with the driver (see reachable).
        if (connectionLost())
            QSqlDatabase::removeDatabase(connection_);
        releaseStatements();
    }
    server_.reset();
    {
        QSqlDatabase d = QSqlDatabase::database(connection_, false);
        if (d.isOpen()) {
            if (depth_ > 0)
                QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(connection_);
}

void Store::abandonAll()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (!d.isOpen())
            continue;
        const QVariant h = d.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3* s = *static_cast<sqlite3* const*>(h.data());
            if (s && !sqlite3_get_autocommit(s))
                QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
        }
        d.close();
    }
}

QSqlDatabase Store::db() const { return QSqlDatabase::database(connection_, false); }

void Store::checkTable(const TableDef& def)
{
    QSqlDatabase d = db();
    QHash<QString, QString> declared; // field name (lower case) -> declared type
    {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(def.name)))
            throw StoreError(sqlErrorText(q.lastError()));
        while (q.next())
            declared.insert(q.value(1).toString().toLower(), q.value(2).toString());
    }
    if (declared.isEmpty()) {
        // Only a new store gets its tables; in a store in use a table that is
        // gone means lost data, not a table to start afresh.
        if (!isNew_)
            throw StoreError(QStringLiteral("a tabela \"%1\" não existe no banco de dados. O arquivo não foi "
                                            "alterado; restaure um backup.").arg(def.name));
        return;
    }
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        const auto it = declared.constFind(f.name.toLower());
        if (it == declared.constEnd())
            throw StoreError(QStringLiteral("a tabela \"%1\" está danificada: falta o campo \"%2\".")
                                 .arg(def.name, f.name));
        if (affinity(*it) != affinity(sqlType(f)))
            throw StoreError(QStringLiteral("a tabela \"%1\" está danificada: o campo \"%2\" tem o tipo %3 "
                                            "em vez de %4. O arquivo não foi alterado; restaure um backup.")
                                 .arg(def.name, f.name, it->isEmpty() ? QStringLiteral("(nenhum)") : *it, sqlType(f)));
    }
}

void Store::ensureTable(const TableDef& def)
{
    QSqlDatabase d = db();
    if (!d.record(def.name).isEmpty()) {
        // Indexes added after the store was created.
        ensureIndexes(def);
        return;
    }
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        QString c = QStringLiteral("\"%1\" %2").arg(f.name, sqlType(f));
        if (def.name == QLatin1String("protocolos") && f.name == QLatin1String("Protocolo"))
            c += QStringLiteral(" CHECK (\"Protocolo\" BETWEEN 0 AND 128)");
        cols << c;
    }
    QStringList keys;
    for (const QString& k : def.keyFields)
        keys << QStringLiteral("\"%1\"").arg(k);
    // Without key fields the row id is the row's identity.
    if (!keys.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1Char(',')));
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(def.name, cols.join(QStringLiteral(", ")))))
        throw StoreError(QStringLiteral("não foi possível criar a tabela \"%1\": %2")
                             .arg(def.name, sqlErrorText(q.lastError())));
    ensureIndexes(def);
    if (def.name == QLatin1String("protocolos") && protocolSeedWanted())
        seedProtocols(d);
}

void Store::ensureIndexes(const TableDef& def)
{
    for (const QStringList& fields : def.indexes) {
        QStringList cols;
        for (const QString& f : fields)
            cols << QStringLiteral("\"%1\"").arg(f);
        const QString name = def.name + QLatin1Char('_') + fields.join(QLatin1Char('_'));
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                        .arg(name, def.name, cols.join(QLatin1Char(',')))))
            throw StoreError(QStringLiteral("não foi possível criar o índice \"%1\": %2")
                                 .arg(name, sqlErrorText(q.lastError())));
    }
}

void Store::recreateTable(const TableDef& def)
{
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(def.name)))
        throw StoreError(QStringLiteral("não foi possível apagar a tabela \"%1\": %2")
                             .arg(def.name, sqlErrorText(q.lastError())));
    q.finish();
    ensureTable(def);
}

quint64 Store::writeStamp() const
{
    if (server_)
        return server_->ownWrites() + rollbacks_;
    const qint64 changes = handle_ ? sqlite3_total_changes64(static_cast<sqlite3*>(handle_)) : 0;
    return quint64(changes) + rollbacks_;
}

qint64 Store::dataVersion() const
{
    if (server_)
        return server_->othersVersion();
    // Asked a few times a second while idle: prepared once.
    if (!versionQuery_) {
        versionQuery_ = std::make_unique<QSqlQuery>(db());
        versionQuery_->setForwardOnly(true);
        if (!versionQuery_->prepare(QStringLiteral("PRAGMA data_version"))) {
            versionQuery_.reset();
            return -1;
        }
    }
    QSqlQuery& q = *versionQuery_;
    if (!q.exec() || !q.next()) {
        q.finish();
        return -1;
    }
    const qint64 v = q.value(0).toLongLong();
    q.finish();
    return v;
}

qint64 Store::rowIdentity(const TableDef& def, qint64 key, bool lock) const
{
    if (!identities_ || !rowidentity::kept(def))
        return -1;
    return rowidentity::read(db(), def, key, server_ != nullptr, lock && inTransaction());
}

void Store::attach(Table* t) { tables_.push_back(t); }

void Store::detach(Table* t) { tables_.erase(std::remove(tables_.begin(), tables_.end(), t), tables_.end()); }

void Store::exec(const QString& sql, const QString& failure)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        throw StoreError(failure.arg(fileName_, sqlErrorText(q.lastError())));
}

static QString savepoint(int depth) { return QStringLiteral("nivel%1").arg(depth); }

void Store::begin(int busyWaitMs)
{
    if (depth_ == 0 && server_) {
        // No store-wide write lock on a server: rows lock as they are
        // written, and a short wait bounds how long one may be waited for.
        if (!reachable())
            throw StoreUnreachableError(serverUnreachableText(serverHostPort()) + QLatin1Char('.'));
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("BEGIN")))
            throwServerFailure(q.lastError(), QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2"));
        if (busyWaitMs >= 0)
            q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(std::max(1, busyWaitMs)));
        doomed_ = false;
        ++depth_;
        return;
    }
    if (depth_ == 0) {
        const bool shortWait = busyWaitMs >= 0 && handle_;
        if (shortWait)
            sqlite3_busy_timeout(static_cast<sqlite3*>(handle_), busyWaitMs);
        QSqlQuery q(db());
        const bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (shortWait)
            sqlite3_busy_timeout(static_cast<sqlite3*>(handle_), busyTimeout_);
        if (!ok) {
            const QSqlError e = q.lastError();
            const QString text = QStringLiteral("O banco de dados \"%1\" está ocupado por outro programa: %2")
                                     .arg(fileName_, sqlErrorText(e));
            if ((e.nativeErrorCode().toInt() & 0xff) == SQLITE_BUSY)
                throw StoreBusyError(text);
            throw StoreError(text);
        }
        doomed_ = false;
    } else {
        exec(QStringLiteral("SAVEPOINT ") + savepoint(depth_ + 1),
             QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2"));
    }
    ++depth_;
}

void Store::probeWriteLock(int busyWaitMs)
{
    if (depth_ > 0)
        return;
    if (server_) {
        // Nothing store-wide to wait for; only whether the server answers.
        if (!reachable())
            throw StoreUnreachableError(serverUnreachableText(serverHostPort()) + QLatin1Char('.'));
        return;
    }
    begin(busyWaitMs);
    QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
    depth_ = 0;
}

void Store::commit()
{
    if (depth_ <= 0)
        return;
    if (depth_ > 1) {
        // An inner part that succeeded; the outer transaction decides.
        QSqlQuery(db()).exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(depth_));
        --depth_;
        return;
    }
    if (doomed_ || (server_ && serverTransactionFailed())) {
        // The server would take this COMMIT as a ROLLBACK without a word.
        rollbackAll();
        throw StoreError(QStringLiteral("Nada foi gravado no banco de dados \"%1\": "
                                        "uma parte da operação falhou.").arg(fileName_));
    }
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError e = q.lastError();
        q.finish();
        rollbackAll();
        if (server_)
            throwServerFailure(e, QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2"));
        throw StoreError(QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2")
                             .arg(fileName_, sqlErrorText(e)));
    }
    depth_ = 0;
}

void Store::rollback()
{
    if (depth_ <= 0)
        return;
    if (depth_ > 1) {
        // Undo this part now; the whole outer transaction can no longer succeed.
        QSqlQuery q(db());
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(depth_));
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(depth_));
        --depth_;
        doomed_ = true;
        noteWrite();
        rereadTables();
        return;
    }
    rollbackAll();
}

void Store::rollbackAll()
{
    QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
    noteWrite();
    depth_ = 0;
    doomed_ = false;
    rereadTables();
}

void Store::rereadTables()
{
    // No window may show rows that are not stored.
    const std::vector<Table*> open = tables_;
    for (Table* t : open) {
        try {
            t->storeChanged();
        } catch (...) {
            // A table that cannot re-read now shows its rows until the next
            // refresh; the rollback itself stands.
        }
    }
}

bool Store::backupTo(const QString& target, QString* error,
                     const std::function<void(int, int)>& progress) const
{
    if (server_) {
        const bool ok = backupServerTo(target, error);
        if (ok && progress)
            progress(1, 1);
        return ok;
    }
    auto setError = [&](const QString& e) { if (error) *error = e; return false; };
    QVariant h = db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return setError(QStringLiteral("conexão sem acesso direto ao SQLite"));
    sqlite3* src = *static_cast<sqlite3* const*>(h.data());
    const QString tmp = target + QStringLiteral(".part");
    // The copy's own journal goes with it: a cut copy must leave nothing that
    // could pass for a backup.
    const auto removeTmp = [&tmp] {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
    };
    removeTmp();
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &dst,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString e = dst ? sqliteErrorText(sqlite3_errcode(dst)) : QStringLiteral("sem memória");
        sqlite3_close(dst);
        removeTmp();
        return setError(e);
    }
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = SQLITE_OK;
    if (b) {
        do {
            rc = sqlite3_backup_step(b, 256);
            if (progress) {
                const int total = sqlite3_backup_pagecount(b);
                progress(total - sqlite3_backup_remaining(b), total);
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
    }
    const int finalRc = b ? (rc == SQLITE_DONE ? SQLITE_OK : rc) : sqlite3_errcode(dst);
    const QString msg = finalRc == SQLITE_OK ? QString() : sqliteErrorText(finalRc);
    const int closeRc = sqlite3_close(dst);
    if (finalRc != SQLITE_OK || closeRc != SQLITE_OK) {
        removeTmp();
        return setError(msg.isEmpty() ? QStringLiteral("falha ao gravar a cópia") : msg);
    }
    // The complete copy replaces an earlier one in one step: at every moment
    // the folder holds either the old copy or the new one.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        removeTmp();
        return setError(QStringLiteral("não foi possível gravar \"%1\"").arg(target));
    }
    return true;
}

QString storeBusyText() { return QStringLiteral("Aguardando o banco de dados, em uso por outro programa"); }

QString serverUnreachableText(const QString& hostPort)
{
    return QStringLiteral("O servidor de dados %1 não responde").arg(hostPort);
}

} // namespace zarnel
