/*
 * Turns a failed statement's native error code into Portuguese text, and tells key and CHECK
 * violations apart for either engine. Five-character codes are taken as the server's SQLSTATE and
 * matched here. Non-zero numeric codes go to sqliteErrorText, and anything else falls back to
 * translating the driver's text.
 */
#include "SqlErrorText.h"
#include "common/Error.h"
#include <QSqlError>

namespace zarnel {

namespace {

// The server's error codes are five characters (SQLSTATE); SQLite's are
// numbers of at most four digits.
bool isServerCode(const QString& code) { return code.size() == 5; }

// Order matters: exact codes are checked before their two-character class. So 23505 and 23514 get
// their own texts before the rest of class 23, and 22001 before class 22.
QString serverErrorText(const QString& state)
{
    const QString cls = state.left(2);
    if (cls == QLatin1String("08") || state.startsWith(QLatin1String("57P")))
        return QStringLiteral("o servidor de dados não responde");
    if (state == QLatin1String("23505"))
        return QStringLiteral("já existe um registro com esta chave");
    if (state == QLatin1String("23514"))
        return QStringLiteral("um valor está fora do permitido");
    if (cls == QLatin1String("23"))
        return QStringLiteral("a gravação viola uma regra do banco de dados");
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return QStringLiteral("o banco de dados está ocupado por outra estação");
    if (state == QLatin1String("42501"))
        return QStringLiteral("esta estação não tem permissão para gravar no banco de dados do servidor");
    if (cls == QLatin1String("28"))
        return QStringLiteral("o servidor recusou o acesso desta estação");
    if (state == QLatin1String("22001"))
        return QStringLiteral("um texto é longo demais para o campo");
    if (cls == QLatin1String("22"))
        return QStringLiteral("um valor não é aceito pelo banco de dados");
    if (cls == QLatin1String("53"))
        return QStringLiteral("o servidor de dados está sem espaço em disco ou sem memória");
    if (cls == QLatin1String("25"))
        return QStringLiteral("a operação anterior falhou; nada foi gravado");
    if (cls == QLatin1String("42"))
        return QStringLiteral("o banco de dados do servidor não tem a tabela ou o campo esperado");
    // Any other state is shown with its code: XX000 gives "erro no servidor de dados (código
    // XX000)".
    return QStringLiteral("erro no servidor de dados (código %1)").arg(state);
}

} // namespace

QString sqlErrorText(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (isServerCode(code))
        return serverErrorText(code);
    bool ok = false;
    const int n = code.toInt(&ok);
    // An empty code, "0", or a code that is not a number falls through to the driver's text.
    if (ok && n != 0)
        return sqliteErrorText(n);
    const QString t = portugueseErrorText(e.text());
    return t.isEmpty() ? QStringLiteral("erro no banco de dados") : t;
}

bool isKeyViolation(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (isServerCode(code))
        return code == QLatin1String("23505");
    const QString t = e.text();
    // For SQLite, any of these counts as a taken key: a code beginning with 19, the codes 1555 and
    // 2067, or driver text naming a UNIQUE constraint or PRIMARY KEY.
    return code.startsWith(QLatin1String("19")) || code == QLatin1String("1555") || code == QLatin1String("2067")
           || t.contains(QLatin1String("UNIQUE constraint")) || t.contains(QLatin1String("PRIMARY KEY"));
}

bool isCheckViolation(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (isServerCode(code))
        return code == QLatin1String("23514");
    // On SQLite a CHECK failure is recognised only by the driver's text, not by its code.
    return e.text().contains(QLatin1String("CHECK constraint"));
}

} // namespace zarnel
