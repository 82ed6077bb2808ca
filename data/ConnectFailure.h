#pragma once
// Why a connection to the lab's server failed, in Portuguese, read from
// libpq's English text (which is never shown): a refused login, a missing
// database, a certificate issued for another name or by an unknown
// authority, a server without TLS, or a server that does not answer.
#include <QString>

namespace zarnel {

// hostPort: the server as ServerAddress::hostPort gives it.
QString connectFailureText(const QString& driverText, const QString& hostPort);

} // namespace zarnel
