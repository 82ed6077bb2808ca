/*
 * Supplies a new store's starting protocols, reads a laboratory's protocol file and writes its
 * entries into a store. seedProtocols inserts the fixed list either in a BEGIN IMMEDIATE
 * transaction it opens and commits, or in the caller's. readProtocolFile decodes the file, checks
 * each line and returns the entries. importProtocols updates or inserts each entry within one
 * store Transaction and counts both outcomes. Failures surface as StoreError.
 */
#include "ProtocolSeed.h"
#include "Store.h"
#include "SqlErrorText.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "common/TextFormats.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

namespace zarnel {

namespace {

constexpr int kMaxProtocol = 128;
constexpr int kDescriptionSize = 50;

// Turns any failed prepared insert or update into a StoreError carrying the SQL error text and
// naming what was being written.
void exec(QSqlQuery& q, const QString& what)
{
    if (!q.exec())
        throw StoreError(QStringLiteral("Não foi possível gravar %1: %2").arg(what, sqlErrorText(q.lastError())));
}

// Tries UTF-8 first and falls back to Windows-1252 only when the decoder reports an error; plain
// ASCII reads the same either way.
QString decodeFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

// A value quoted in a message: control characters (a NUL would end the
// message where it is printed) shown as "?".
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

} // namespace

QList<ProtocolEntry> commonSprintProtocols()
{
    return {
        {1, QStringLiteral("20 M - PARCIAIS DE 10 M"),
         QStringLiteral("Sensores a 0, 10 e 20 m. Saída parada, uma corrida.")},
        {2, QStringLiteral("30 M - PARCIAIS DE 10 M"),
         QStringLiteral("Sensores a 0, 10, 20 e 30 m. Saída parada, uma corrida.")},
        {3, QStringLiteral("40 M - PARCIAIS DE 10 M"),
         QStringLiteral("Sensores a 0, 10, 20, 30 e 40 m. Saída parada, uma corrida.")},
        {4, QStringLiteral("60 M"),
         QStringLiteral("Sensores a 0 e 60 m. Saída parada, uma corrida.")},
        {5, QStringLiteral("100 M - PARCIAIS DE 10 M"),
         QStringLiteral("Sensores a cada 10 m, de 0 a 100 m. Saída parada, uma corrida.")},
        {6, QStringLiteral("RAST - 6 X 35 M"),
         QStringLiteral("Seis corridas de 35 m com 10 s de recuperação entre elas; "
                        "sensores a 0 e 35 m (um intervalo por corrida).")},
    };
}

bool protocolSeedWanted() { return qgetenv("ZARNEL_PROTOCOL_SEED") != "0"; }

void seedProtocols(const QSqlDatabase& db, bool ownTransaction)
{
    const QString what = QStringLiteral("os protocolos iniciais");
    QSqlQuery q(db);
    // In the caller's transaction there is no BEGIN or rollback here: a failed insert throws, and
    // the caller decides what becomes of its transaction.
    if (!ownTransaction) {
        q.prepare(QStringLiteral("INSERT INTO protocolos (Protocolo, Descricao, Complemento) VALUES (?, ?, ?)"));
        for (const ProtocolEntry& p : commonSprintProtocols()) {
            q.addBindValue(p.number);
            q.addBindValue(p.description);
            q.addBindValue(p.complement);
            exec(q, what);
        }
        return;
    }
    // BEGIN IMMEDIATE asks for SQLite's write lock before the first insert rather than at it.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw StoreError(QStringLiteral("Não foi possível gravar %1: %2").arg(what, sqlErrorText(q.lastError())));
    try {
        q.prepare(QStringLiteral("INSERT INTO protocolos (Protocolo, Descricao, Complemento) VALUES (?, ?, ?)"));
        for (const ProtocolEntry& p : commonSprintProtocols()) {
            q.addBindValue(p.number);
            q.addBindValue(p.description);
            q.addBindValue(p.complement);
            exec(q, what);
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            throw StoreError(QStringLiteral("Não foi possível gravar %1: %2").arg(what, sqlErrorText(q.lastError())));
    } catch (...) {
        // Rolls back on a fresh query and rethrows the first error; the ROLLBACK's own result is
        // not checked.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QList<ProtocolEntry> readProtocolFile(const QString& fileName)
{
    QFile f(fileName);
    // errno is cleared so that the code read after a failed open belongs to that open.
    errno = 0;
    if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        // A directory is reported as EISDIR and a missing file as ENOENT, whatever errno holds;
        // otherwise the errno left by the open is passed on.
        const int err = QFileInfo(fileName).isDir() ? EISDIR : (QFileInfo::exists(fileName) ? errno : ENOENT);
        throw StoreError(QStringLiteral("Não foi possível ler o arquivo de protocolos \"%1\": %2")
                             .arg(fileName, err == ENOENT ? QStringLiteral("o arquivo não existe.")
                                                          : fileErrorReason(err, fileName)));
    }
    const QString text = decodeFile(f.readAll());
    QList<ProtocolEntry> out;
    QSet<int> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Drops the carriage return that Windows line ends leave after splitting on newline.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        auto refuse = [&](const QString& why) {
            return StoreError(QStringLiteral("Arquivo de protocolos \"%1\", linha %2: %3").arg(fileName).arg(i + 1).arg(why));
        };
        const QStringList cols = line.split(QLatin1Char('\t'));
        const auto number = parseInteger(cols.at(0).trimmed());
        if (!number) {
            if (out.isEmpty() && seen.isEmpty() && i == 0)
                continue; // column titles
            // printable keeps a control character in the bad value from cutting the message short.
            throw refuse(QStringLiteral("\"%1\" não é um número de protocolo.").arg(printable(cols.at(0).trimmed())));
        }
        if (*number < 0 || *number > kMaxProtocol)
            throw refuse(QStringLiteral("o número do protocolo deve estar entre 0 e %1.").arg(kMaxProtocol));
        if (cols.size() < 2 || cols.at(1).trimmed().isEmpty())
            throw refuse(QStringLiteral("falta a descrição do protocolo."));
        if (cols.size() > 3)
            throw refuse(QStringLiteral("a linha tem mais de três colunas (número, descrição, complemento)."));
        // The length is checked after upperAccents, on the text as it will be stored.
        const QString description = upperAccents(cols.at(1).trimmed());
        if (description.size() > kDescriptionSize)
            throw refuse(QStringLiteral("a descrição tem mais de %1 caracteres.").arg(kDescriptionSize));
        // A repeated number is refused with the line of its second appearance.
        if (seen.contains(int(*number)))
            throw refuse(QStringLiteral("o protocolo %1 aparece mais de uma vez.").arg(*number));
        seen.insert(int(*number));
        out.append({int(*number), description, cols.size() > 2 ? cols.at(2).trimmed() : QString()});
    }
    if (out.isEmpty())
        throw StoreError(QStringLiteral("O arquivo de protocolos \"%1\" não tem nenhum protocolo.").arg(fileName));
    return out;
}

ImportCount importProtocols(Store& store, const QList<ProtocolEntry>& entries)
{
    ImportCount count;
    Transaction tx(store);
    QSqlQuery update(store.db());
    update.prepare(QStringLiteral("UPDATE protocolos SET Descricao = ?, Complemento = ? WHERE Protocolo = ?"));
    QSqlQuery insert(store.db());
    insert.prepare(QStringLiteral("INSERT INTO protocolos (Protocolo, Descricao, Complemento) VALUES (?, ?, ?)"));
    for (const ProtocolEntry& p : entries) {
        update.addBindValue(p.description);
        update.addBindValue(p.complement);
        update.addBindValue(p.number);
        exec(update, QStringLiteral("o protocolo %1").arg(p.number));
        // An update that touches no row means the number is not in the store yet, so the insert
        // follows. Otherwise the entry counts as replaced.
        if (update.numRowsAffected() > 0) {
            ++count.replaced;
            continue;
        }
        insert.addBindValue(p.number);
        insert.addBindValue(p.description);
        insert.addBindValue(p.complement);
        exec(insert, QStringLiteral("o protocolo %1").arg(p.number));
        ++count.inserted;
    }
    // Both queries are finished before the commit, so no statement stays active on the connection
    // when the transaction ends.
    update.finish();
    insert.finish();
    tx.commit();
    return count;
}

} // namespace zarnel
