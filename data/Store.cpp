#include "Store.h"
#include "ProtocolSeed.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <sqlite3.h>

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

Store::Store(const QString& fileName, const QList<TableDef>& tables)
    : fileName_(QFileInfo(fileName).absoluteFilePath())
    , connection_(QStringLiteral("zarnel-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const QFileInfo info(fileName_);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("A pasta do programa \"%1\" não existe.").arg(folder));
    if (info.exists()) {
        bool empty = false;
        if (!looksLikeSqlite(fileName_, &empty))
            throw StoreError(QStringLiteral("O arquivo \"%1\" não é um banco de dados do sistema. "
                                            "Ele não foi alterado; verifique o arquivo ou restaure um backup.")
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
}

QString Store::openAndCheck(const QList<TableDef>& tables)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(fileName_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
    if (!db.open())
        return db.lastError().text();
    QString problem;
    {
        QSqlQuery q(db);
        // Damage shows up here before anything is written.
        if (!q.exec(QStringLiteral("PRAGMA quick_check")))
            problem = q.lastError().text();
        else if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
            problem = QStringLiteral("o arquivo está danificado (%1).").arg(q.value(0).toString());
        q.finish();
        if (problem.isEmpty() && !q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            problem = q.lastError().text();
        q.finish();
        if (problem.isEmpty())
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    if (!problem.isEmpty())
        return problem;
    try {
        for (const TableDef& t : tables)
            ensureTable(t);
    } catch (const StoreError& e) {
        return e.text();
    }
    return QString();
}

Store::~Store()
{
    if (failed_)
        return;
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

QSqlDatabase Store::db() const { return QSqlDatabase::database(connection_, false); }

void Store::ensureTable(const TableDef& def)
{
    QSqlDatabase d = db();
    const QSqlRecord existing = d.record(def.name);
    if (!existing.isEmpty()) {
        for (const FieldDef& f : def.fields) {
            if (f.calculated)
                continue;
            if (existing.indexOf(f.name) < 0)
                throw StoreError(QStringLiteral("a tabela \"%1\" está danificada: falta o campo \"%2\".")
                                     .arg(def.name, f.name));
        }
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
    cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1Char(',')));
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(def.name, cols.join(QStringLiteral(", ")))))
        throw StoreError(QStringLiteral("não foi possível criar a tabela \"%1\": %2")
                             .arg(def.name, q.lastError().text()));
    if (def.name == QLatin1String("protocolos") && protocolSeedWanted())
        seedProtocols(d);
}

void Store::begin()
{
    if (depth_++ > 0)
        return;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        depth_ = 0;
        throw StoreError(QStringLiteral("O banco de dados \"%1\" está ocupado por outro programa: %2")
                             .arg(fileName_, q.lastError().text()));
    }
}

void Store::commit()
{
    if (depth_ <= 0)
        return;
    if (--depth_ > 0)
        return;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString err = q.lastError().text();
        QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
        throw StoreError(QStringLiteral("Não foi possível gravar no banco de dados \"%1\": %2")
                             .arg(fileName_, err));
    }
}

void Store::rollback()
{
    if (depth_ <= 0)
        return;
    depth_ = 0;
    QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
}

bool Store::backupTo(const QString& target, QString* error,
                     const std::function<void(int, int)>& progress) const
{
    auto setError = [&](const QString& e) { if (error) *error = e; return false; };
    QVariant h = db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return setError(QStringLiteral("conexão sem acesso direto ao SQLite"));
    sqlite3* src = *static_cast<sqlite3* const*>(h.data());
    const QString tmp = target + QStringLiteral(".part");
    QFile::remove(tmp);
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &dst,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString e = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QStringLiteral("sem memória");
        sqlite3_close(dst);
        QFile::remove(tmp);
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
    const QString msg = QString::fromUtf8(finalRc == SQLITE_OK ? "" : sqlite3_errmsg(dst));
    const int closeRc = sqlite3_close(dst);
    if (finalRc != SQLITE_OK || closeRc != SQLITE_OK) {
        QFile::remove(tmp);
        return setError(msg.isEmpty() ? QStringLiteral("falha ao gravar a cópia") : msg);
    }
    // Replace the old copy only once the new one is complete.
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(tmp);
        return setError(QStringLiteral("não foi possível substituir \"%1\"").arg(target));
    }
    if (!QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        return setError(QStringLiteral("não foi possível gravar \"%1\"").arg(target));
    }
    return true;
}

} // namespace zarnel
