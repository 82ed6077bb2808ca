#include "LabName.h"
#include "SqlErrorText.h"
#include "Store.h"
#include "common/Settings.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zarnel {

namespace {

const QString kSetting = QStringLiteral("Laboratorio");
const QString kTable = QStringLiteral("zarnel_parametros");

bool tableExists(Store& store)
{
    QSqlQuery q(store.db());
    return q.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(kTable)) && q.next() && q.value(0).toBool();
}

} // namespace

void ensureLabNameTable(Store& store)
{
    if (!store.isServer() || tableExists(store))
        return;
    // Only the database's owner may; every other role reads the PC's
    // setting until the owner's next start makes it.
    QSqlQuery(store.db()).exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (nome VARCHAR(40) PRIMARY KEY, valor TEXT)").arg(kTable));
}

std::optional<QString> serverLabName(Store& store)
{
    if (!store.isServer())
        return std::nullopt;
    QSqlQuery q(store.db());
    q.prepare(QStringLiteral("SELECT valor FROM %1 WHERE nome = ?").arg(kTable));
    q.addBindValue(kSetting);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QString readLabName(Store& store)
{
    if (const auto kept = serverLabName(store))
        return *kept;
    return Settings::read(kSetting);
}

void writeLabName(Store& store, const QString& name)
{
    // The name the server keeps already is not written again: an office PC
    // that only reads may confirm it.
    if (store.isServer() && tableExists(store) && serverLabName(store) != name) {
        QSqlQuery q(store.db());
        q.prepare(QStringLiteral("INSERT INTO %1 (nome, valor) VALUES (?, ?) "
                                 "ON CONFLICT (nome) DO UPDATE SET valor = EXCLUDED.valor").arg(kTable));
        q.addBindValue(kSetting);
        q.addBindValue(name);
        if (!q.exec())
            throw StoreError(QStringLiteral("O nome do laboratório não foi gravado no servidor de dados %1: %2.")
                                 .arg(store.serverHostPort(), sqlErrorText(q.lastError())));
    }
    Settings::write(kSetting, name);
}

} // namespace zarnel
