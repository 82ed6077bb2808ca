/*
 * Keeps the table of row identities and reads from it, on a file store or on a server. For a file,
 * the statement list creates the identity table, a one-row counter and three triggers for each
 * kept table. ensureOnFile runs those statements in one BEGIN IMMEDIATE transaction, and only when
 * a wanted trigger is missing from sqlite_master. On a server, one owner-run trigger function is
 * attached to each kept table and a second function reads identities, all under an advisory lock.
 * read queries the table directly on a file and goes through the reader function on a server.
 */
#include "RowIdentities.h"
#include "SqlErrorText.h"
#include "Store.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

namespace zarnel::rowidentity {

namespace {

const char* const kTable = "zarnel_identidades";
const char* const kCounter = "zarnel_contador_identidades";

// Callers pass only kept tables, which have exactly one key field.
QString keyColumn(const TableDef& def) { return def.keyFields.first().toLower(); }
QString triggerName(const TableDef& def, const char* what)
{
    // For a table "Grupos" with "ins" this gives "zarnel_id_grupos_ins".
    return QStringLiteral("zarnel_id_%1_%2").arg(def.name.toLower(), QString::fromLatin1(what));
}

QStringList fileStatements(const QList<TableDef>& tables)
{
    QStringList s;
    // The primary key (tabela, chave) allows one identity per key in each table.
    s << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tabela TEXT NOT NULL, chave INTEGER NOT NULL, "
                        "identidade INTEGER NOT NULL, PRIMARY KEY (tabela, chave)) WITHOUT ROWID")
             .arg(QLatin1String(kTable));
    s << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (n INTEGER NOT NULL)").arg(QLatin1String(kCounter));
    // The counter row is inserted only when the table is empty, so running these statements again
    // keeps the current count.
    s << QStringLiteral("INSERT INTO %1 SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(kCounter));
    for (const TableDef& t : tables) {
        if (!kept(t))
            continue;
        const QString name = t.name.toLower(), key = keyColumn(t);
        // Raises the counter first, then stores its new value for the inserted key; OR REPLACE
        // overwrites any entry left for that key.
        const QString give = QStringLiteral("UPDATE %1 SET n = n + 1; "
                                            "INSERT OR REPLACE INTO %2 VALUES ('%3', NEW.\"%4\", (SELECT n FROM %1)); ")
                                 .arg(QLatin1String(kCounter), QLatin1String(kTable), name, key);
        const QString drop = QStringLiteral("DELETE FROM %1 WHERE tabela = '%2' AND chave = OLD.\"%3\"; ")
                                 .arg(QLatin1String(kTable), name, key);
        s << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON \"%2\" BEGIN %3END")
                 .arg(triggerName(t, "ins"), name, give);
        s << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON \"%2\" BEGIN %3END")
                 .arg(triggerName(t, "del"), name, drop);
        // Fires only when the key value really changes (IS NOT also covers nulls). It drops the
        // old key's entry and gives the new key a fresh identity, so a changed key counts as
        // another row.
        s << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF \"%2\" ON \"%3\" "
                            "WHEN NEW.\"%2\" IS NOT OLD.\"%2\" BEGIN %4%5END")
                 .arg(triggerName(t, "upd"), key, name, drop, give);
    }
    return s;
}

// A server table has one trigger of a fixed name, so its wanted set holds table names. A file's
// wanted set holds trigger names.
QSet<QString> wantedTriggers(const QList<TableDef>& tables, bool server)
{
    QSet<QString> names;
    for (const TableDef& t : tables) {
        if (!kept(t))
            continue;
        if (server) {
            names << t.name.toLower();
            continue;
        }
        for (const char* w : {"ins", "del", "upd"})
            names << triggerName(t, w);
    }
    return names;
}

// The row trigger on a server: the key's column is its argument.
const char* const kServerFunction =
    "CREATE OR REPLACE FUNCTION zarnel_identidade() RETURNS trigger LANGUAGE plpgsql "
    "SECURITY DEFINER SET search_path FROM CURRENT AS $f$\n"
    "DECLARE velha bigint; nova bigint;\n"
    "BEGIN\n"
    "  IF TG_OP <> 'INSERT' THEN velha := (to_jsonb(OLD) ->> TG_ARGV[0])::bigint; END IF;\n"
    "  IF TG_OP <> 'DELETE' THEN nova := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; END IF;\n"
    "  IF TG_OP = 'UPDATE' AND velha IS NOT DISTINCT FROM nova THEN RETURN NULL; END IF;\n"
    "  IF velha IS NOT NULL THEN\n"
    "    DELETE FROM zarnel_identidades WHERE tabela = TG_TABLE_NAME AND chave = velha;\n"
    "  END IF;\n"
    "  IF nova IS NOT NULL THEN\n"
    "    INSERT INTO zarnel_identidades VALUES (TG_TABLE_NAME, nova, nextval('zarnel_contador_identidades'))\n"
    "      ON CONFLICT (tabela, chave) DO UPDATE SET identidade = EXCLUDED.identidade;\n"
    "  END IF;\n"
    "  RETURN NULL;\n"
    "END $f$";

// Read through a function of the owner's too: a station's role has rights
// on the five tables only. The lock is the transaction's, whoever takes it.
const char* const kServerReader =
    "CREATE OR REPLACE FUNCTION zarnel_identidade_de(t text, k bigint, trava boolean) RETURNS bigint "
    "LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$\n"
    "DECLARE r bigint;\n"
    "BEGIN\n"
    "  IF trava THEN\n"
    "    SELECT identidade INTO r FROM zarnel_identidades WHERE tabela = t AND chave = k FOR UPDATE;\n"
    "  ELSE\n"
    "    SELECT identidade INTO r FROM zarnel_identidades WHERE tabela = t AND chave = k;\n"
    "  END IF;\n"
    "  RETURN coalesce(r, 0);\n"
    "END $f$";

} // namespace

bool kept(const TableDef& def)
{
    // Composite keys, such as saval's two fields, get no identities.
    if (def.keyFields.size() != 1)
        return false;
    const int f = def.indexOf(def.keyFields.first());
    // The key must name an existing field of Integer or AutoInc type.
    return f >= 0 && (def.fields[f].type == FieldType::Integer || def.fields[f].type == FieldType::AutoInc);
}

void ensureOnFile(QSqlDatabase db, const QList<TableDef>& tables)
{
    const QSet<QString> wanted = wantedTriggers(tables, false);
    if (wanted.isEmpty())
        return;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QSet<QString> present;
        // When this listing fails, nothing counts as present and the whole set is run again; the
        // IF NOT EXISTS clauses keep that from failing on objects already made.
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'zarnel_id_%'")))
            while (q.next())
                present << q.value(0).toString();
        q.finish();
        // Returns only when every wanted trigger exists; other zarnel_id_ triggers do not matter.
        if (present.contains(wanted)) // the table and counter come before any trigger
            return;
    }
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock at the start, so no other writer can slip in between the
    // statements.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw StoreError(sqlErrorText(q.lastError()));
    for (const QString& s : fileStatements(tables)) {
        if (!q.exec(s)) {
            // The error text is taken before ROLLBACK, whose own run would replace lastError.
            const QString e = sqlErrorText(q.lastError());
            q.exec(QStringLiteral("ROLLBACK"));
            throw StoreError(e);
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString e = sqlErrorText(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        throw StoreError(e);
    }
}

bool ensureOnServer(QSqlDatabase db, const QList<TableDef>& tables)
{
    const QSet<QString> wanted = wantedTriggers(tables, true);
    if (wanted.isEmpty())
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QSet<QString> present;
    // Lists the tables in the current schema that already carry a trigger named zarnel_identidade.
    if (q.exec(QStringLiteral("SELECT c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                              "WHERE c.relnamespace = current_schema()::regnamespace "
                              "AND t.tgname = 'zarnel_identidade'")))
        while (q.next())
            present << q.value(0).toString();
    q.finish();
    if (present.contains(wanted))
        return true;
    // Two stations starting at once: one makes them, the other finds them.
    QStringList s;
    // The lock belongs to the transaction and is released at COMMIT or ROLLBACK; every station
    // uses the same fixed key, so they queue on it.
    s << QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x7a61726e656c + 1);
    s << QStringLiteral("CREATE TABLE IF NOT EXISTS zarnel_identidades (tabela text NOT NULL, chave bigint NOT NULL, "
                        "identidade bigint NOT NULL, PRIMARY KEY (tabela, chave))");
    s << QStringLiteral("CREATE SEQUENCE IF NOT EXISTS zarnel_contador_identidades");
    s << QString::fromLatin1(kServerFunction);
    s << QString::fromLatin1(kServerReader);
    for (const TableDef& t : tables) {
        // Dropping before creating lets this step run on a table whose trigger is absent or was
        // left behind.
        if (!kept(t) || present.contains(t.name.toLower()))
            continue;
        s << QStringLiteral("DROP TRIGGER IF EXISTS zarnel_identidade ON \"%1\"").arg(t.name.toLower());
        // The key column's name is passed as the trigger argument, which the function reads as
        // TG_ARGV[0].
        s << QStringLiteral("CREATE TRIGGER zarnel_identidade AFTER INSERT OR DELETE OR UPDATE OF \"%1\" ON \"%2\" "
                            "FOR EACH ROW EXECUTE FUNCTION zarnel_identidade('%1')")
                 .arg(keyColumn(t), t.name.toLower());
    }
    // Any failure, such as a role without the right to create, rolls everything back and returns
    // false with no error text.
    if (!q.exec(QStringLiteral("BEGIN")))
        return false;
    for (const QString& st : s) {
        if (!q.exec(st)) {
            q.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

qint64 read(QSqlDatabase db, const TableDef& def, qint64 key, bool server, bool lock)
{
    QSqlQuery q(db);
    q.setForwardOnly(!server);
    // On a file the lock flag is ignored, because only the server reader takes it.
    const QString sql = server
        ? QStringLiteral("SELECT zarnel_identidade_de(?, ?, ?)")
        : QStringLiteral("SELECT identidade FROM %1 WHERE tabela = ? AND chave = ?").arg(QLatin1String(kTable));
    // -1 marks a failure to read, whether at prepare or at exec.
    if (!q.prepare(sql))
        return -1;
    q.addBindValue(def.name.toLower());
    q.addBindValue(QVariant(key));
    if (server)
        q.addBindValue(lock);
    if (!q.exec())
        return -1;
    // No row gives 0: the key is absent or the row was stored before identities were kept. The
    // server function also returns 0 through coalesce.
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

} // namespace zarnel::rowidentity
