/*
 * Turns a configured text into PostgreSQL connection parameters by handing it to libpq's own
 * parser, then rejects what this program will not take: a password, a ';' inside a value, or an
 * address with neither a database nor a service. Every rejection is a StoreError built by
 * refused(). configuredServerAddress() looks at the environment first and the settings file
 * second, and both StorePlace factories go through parseServerAddress. display() and hostPort()
 * only read the stored parameters, to build message text.
 */
#include "StoreAddress.h"
#include "Store.h"
#include "common/Settings.h"
#include <libpq-fe.h>
#include <memory>

namespace zarnel {

namespace {

// Every rejection names the setting's key, so the user can tell which value to change.
StoreError refused(const QString& why)
{
    return StoreError(QStringLiteral("O endereço do banco de dados (%1) não pode ser usado: %2")
                          .arg(storeAddressKey(), why));
}

} // namespace

QString storeAddressKey() { return QStringLiteral("ZARNEL_DATABASE"); }

// This is a linear search where the first match wins. A missing key gives a null QString, and
// callers treat that as unset through isEmpty().
QString ServerAddress::value(const QString& key) const
{
    for (const auto& p : params)
        if (p.first == key)
            return p.second;
    return QString();
}

// For example, params {host=db1} with PGPORT unset gives "db1:5432". A hostaddr stands in for a
// missing host.
QString ServerAddress::hostPort() const
{
    // libpq's own defaults: its environment, then the local server.
    QString host = value(QStringLiteral("host"));
    if (host.isEmpty())
        host = value(QStringLiteral("hostaddr"));
    const QString service = value(QStringLiteral("service"));
    // When only a service is named, the service file chooses the host, and this code does not read
    // that file, so the message names the service instead.
    if (host.isEmpty() && !service.isEmpty())
        return QStringLiteral("serviço %1").arg(service);
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    QString port = value(QStringLiteral("port"));
    if (port.isEmpty())
        port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    return host + QLatin1Char(':') + port;
}

QString ServerAddress::display() const
{
    const QString service = value(QStringLiteral("service"));
    QString db = value(QStringLiteral("dbname"));
    if (db.isEmpty() && !service.isEmpty())
        return QStringLiteral("serviço %1").arg(service);
    const QString user = value(QStringLiteral("user"));
    return QStringLiteral("postgresql://%1%2/%3").arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), hostPort(), db);
}

std::optional<ServerAddress> parseServerAddress(const QString& setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool uri = text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
    if (!uri && !text.contains(QLatin1Char('=')))
        throw refused(QStringLiteral("use um endereço como postgresql://estacao1@servidor/zarnel."));
    char* err = nullptr;
    const QByteArray utf8 = text.toUtf8();
    // The deleter frees the option array on every exit, including the throws inside the loop
    // below.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> opts(PQconninfoParse(utf8.constData(), &err),
                                                                        PQconninfoFree);
    if (err) {
        // libpq's reason is English and may quote the value: not shown.
        PQfreemem(err);
        throw refused(QStringLiteral("o texto não é um endereço válido de servidor PostgreSQL."));
    }
    // A null result with no error text is the case the message reports as out of memory.
    if (!opts)
        throw refused(QStringLiteral("sem memória."));
    ServerAddress a;
    // The array ends at a null keyword. Options with no val are ones the text did not set, so
    // params holds only what was given, in libpq's keyword order.
    for (PQconninfoOption* o = opts.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString val = QString::fromUtf8(o->val);
        if (key == QLatin1String("password"))
            throw refused(QStringLiteral("ele contém uma senha. Nenhuma senha pode ficar no endereço nem no arquivo "
                                         "de configuração; use o arquivo de senhas do PostgreSQL (.pgpass), um "
                                         "arquivo de serviço ou a autenticação do próprio servidor."));
        // The driver joins its options with ';'.
        if (val.contains(QLatin1Char(';')))
            throw refused(QStringLiteral("o parâmetro \"%1\" contém \";\".").arg(key));
        a.params.append({key, val});
    }
    if (a.value(QStringLiteral("dbname")).isEmpty() && a.value(QStringLiteral("service")).isEmpty())
        throw refused(QStringLiteral("falta o nome do banco de dados (por exemplo postgresql://estacao1@servidor/zarnel)."));
    return a;
}

StorePlace StorePlace::configured(const QString& folder) { return {folder, configuredServerAddress()}; }

// An empty or blank address parses to nullopt, which selects the file in folder.
StorePlace StorePlace::named(const QString& folder, const QString& address)
{
    return {folder, parseServerAddress(address)};
}

std::optional<ServerAddress> configuredServerAddress()
{
    // A variable that is set but empty falls through to the settings file.
    const QByteArray env = qgetenv("ZARNEL_DATABASE");
    if (!env.isEmpty())
        return parseServerAddress(QString::fromLocal8Bit(env));
    return parseServerAddress(Settings::read(storeAddressKey()));
}

} // namespace zarnel
