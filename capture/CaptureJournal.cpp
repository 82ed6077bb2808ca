/*
 * Keeps the capture journal in its own SQLite file, reached through a Qt connection whose name is
 * unique to each object and removed by abandon. open creates the message table and the mark table,
 * then loads the highest sequence number and whether the mark is set. append numbers each message
 * one past lastSeq_. clearThrough and setSetAside delete rows and record clearedThrough_, so calls
 * that would change nothing never touch the file. The store constructor opens the file beside the
 * store, then copies over any rows the store still holds. Every failure ends in fail, which
 * throws.
 */
#include "CaptureJournal.h"
#include "data/SqlErrorText.h"
#include "data/Store.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <optional>

namespace zarnel {

namespace {
// Only this station's plix uses the file; a second plix of the same folder
// is the one program that could hold it, and never for long.
constexpr int kBusyTimeoutMs = 200;

// A row here means the set-aside mark is on; setSetAside empties this table and, when turning the
// mark on, inserts one row.
const QString kMarkTable = QStringLiteral("capturamarca");
} // namespace

// Same folder as storeFile, made absolute, with the fixed journal file name.
QString CaptureJournal::fileNameFor(const QString& storeFile)
{
    return QFileInfo(storeFile).absoluteDir().filePath(QStringLiteral("capturajornal.db"));
}

// A fresh connection name for each object keeps two journals, or a journal and the store, from
// sharing a Qt connection.
CaptureJournal::CaptureJournal(const QString& fileName)
    : fileName_(QFileInfo(fileName).absoluteFilePath())
    , connection_(QStringLiteral("jornal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    open();
}

// The delegated constructor opens the file first, so the append calls in moveRowsFrom already have
// a live connection.
CaptureJournal::CaptureJournal(Store& store)
    : CaptureJournal(QDir(store.localFolder()).filePath(QStringLiteral("capturajornal.db")))
{
    moveRowsFrom(store);
}

CaptureJournal::~CaptureJournal() { abandon(); }

void CaptureJournal::fail(const QString& what, const QSqlError& e) const
{
    // The driver's own text is English; only its result code is used.
    throw StoreError(QStringLiteral("%1 o diário de captura \"%2\": %3").arg(what, fileName_, sqlErrorText(e)));
}

void CaptureJournal::open()
{
    // The error is kept and acted on only once db and q have gone out of scope, so abandon can
    // remove the connection with no handle still using it.
    std::optional<QSqlError> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(fileName_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            error = db.lastError();
        QSqlQuery q(db);
        const QStringList setup{
            QStringLiteral("PRAGMA journal_mode=WAL"),
            QStringLiteral("PRAGMA synchronous=NORMAL"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Sequencia INTEGER NOT NULL PRIMARY KEY, "
                           "Posicao INTEGER NOT NULL, Mensagem BLOB NOT NULL)")
                .arg(tableName()),
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Marcado INTEGER NOT NULL)").arg(kMarkTable),
        };
        for (const QString& sql : setup) {
            if (error)
                break;
            if (!q.exec(sql))
                error = q.lastError();
            q.finish();
        }
        // MAX over an empty table gives NULL, which toLongLong turns into 0, so a new journal
        // numbers its first message 1.
        if (!error && q.exec(QStringLiteral("SELECT MAX(Sequencia) FROM %1").arg(tableName())) && q.next())
            lastSeq_ = q.value(0).toLongLong();
        q.finish();
        if (!error && q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kMarkTable)) && q.next())
            setAside_ = q.value(0).toInt() > 0;
        q.finish();
    }
    // A throwing constructor gets no destructor call, so abandon must run here to drop the
    // connection.
    if (error) {
        abandon();
        fail(QStringLiteral("Não foi possível abrir"), *error);
    }
}

void CaptureJournal::moveRowsFrom(Store& store)
{
    QSqlDatabase sdb = store.db();
    // A store without the table has nothing to move.
    if (!sdb.tables().contains(tableName()))
        return;
    std::vector<Entry> old;
    {
        QSqlQuery q(sdb);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Sequencia, Posicao, Mensagem FROM %1 ORDER BY Sequencia").arg(tableName())))
            return; // left where it is; nothing is lost
        while (q.next())
            old.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toByteArray()});
    }
    // Copied and committed here before the store's table goes.
    for (const Entry& e : old)
        append(e.slot, {reinterpret_cast<const uchar*>(e.bytes.constData()), std::size_t(e.bytes.size())});
    // This runs only after every row is appended; if an append throws, the exception leaves the
    // store's table where it is.
    QSqlQuery q(sdb);
    q.exec(QStringLiteral("DROP TABLE %1").arg(tableName()));
}

qint64 CaptureJournal::append(int slot, std::span<const uchar> message)
{
    // lastSeq_ advances only after the insert succeeds, so a refused write leaves the numbering
    // unchanged.
    const qint64 seq = lastSeq_ + 1;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO %1 (Sequencia, Posicao, Mensagem) VALUES (?, ?, ?)").arg(tableName()));
    q.addBindValue(seq);
    q.addBindValue(slot);
    q.addBindValue(QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())));
    if (!q.exec())
        fail(QStringLiteral("Não foi possível gravar"), q.lastError());
    q.finish();
    lastSeq_ = seq;
    return seq;
}

void CaptureJournal::clearThrough(qint64 seq)
{
    // After clearThrough(5), a call with clearThrough(3) or clearThrough(5) returns without
    // touching the file.
    if (seq <= clearedThrough_)
        return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE Sequencia <= ?").arg(tableName()));
    q.addBindValue(seq);
    if (!q.exec())
        fail(QStringLiteral("Não foi possível gravar"), q.lastError());
    q.finish();
    clearedThrough_ = seq;
}

void CaptureJournal::setSetAside(bool on, qint64 clearTo)
{
    // Nothing changes, so no transaction is started.
    if (on == setAside_ && clearTo <= clearedThrough_)
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    const QString what = QStringLiteral("Não foi possível gravar");
    // IMMEDIATE takes the write lock at once, and it is subject to the busy timeout, so the
    // deletions and the mark change commit as one.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(what, q.lastError());
    bool ok = true;
    // With the default clearTo of 0, no rows are ever deleted here.
    if (clearTo > clearedThrough_) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE Sequencia <= ?").arg(tableName()));
        q.addBindValue(clearTo);
        ok = q.exec();
    }
    ok = ok && q.exec(QStringLiteral("DELETE FROM %1").arg(kMarkTable));
    if (ok && on)
        ok = q.exec(QStringLiteral("INSERT INTO %1 (Marcado) VALUES (1)").arg(kMarkTable));
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        // Read before ROLLBACK, which would replace the query's last error.
        const QSqlError e = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        fail(what, e);
    }
    q.finish();
    // The fields change only after a successful commit.
    setAside_ = on;
    clearedThrough_ = std::max(clearedThrough_, clearTo);
}

std::vector<CaptureJournal::Entry> CaptureJournal::entries() const
{
    std::vector<Entry> out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Sequencia, Posicao, Mensagem FROM %1 ORDER BY Sequencia").arg(tableName())))
        fail(QStringLiteral("Não foi possível ler"), q.lastError());
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toByteArray()});
    return out;
}

bool CaptureJournal::isEmpty() const
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // A failed count counts as empty, whereas entries throws instead.
    const bool any = q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName())) && q.next()
                     && q.value(0).toLongLong() > 0;
    return !any;
}

void CaptureJournal::abandon()
{
    // An empty name means abandon already ran, so the destructor does nothing more.
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close(); // an open transaction is rolled back
    }
    // The db handle above is already out of scope here, as removeDatabase requires.
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

} // namespace zarnel
