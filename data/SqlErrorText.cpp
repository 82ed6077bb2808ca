#include "SqlErrorText.h"
#include "common/Error.h"
#include <QSqlError>

namespace zarnel {

QString sqlErrorText(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (ok && code != 0)
        return sqliteErrorText(code);
    const QString t = portugueseErrorText(e.text());
    return t.isEmpty() ? QStringLiteral("erro no banco de dados") : t;
}

} // namespace zarnel
