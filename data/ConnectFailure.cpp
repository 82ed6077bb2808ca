/*
 * Maps libpq's English error text onto a single Portuguese explanation, testing phrases in a fixed
 * order where the first match wins. More specific causes come before broader phrases that would
 * also match them. If nothing matches, the server is reported as not answering. Phrase tests use a
 * lower-cased copy of the text. The two regular expressions run case-insensitively on the original
 * text, so the names they capture keep their case.
 */
#include "ConnectFailure.h"
#include <QRegularExpression>

namespace zarnel {

QString connectFailureText(const QString& driverText, const QString& hostPort)
{
    const QString t = driverText.toLower();
    auto has = [&t](const char* phrase) { return t.contains(QLatin1String(phrase)); };

    // The certificate's causes first: their texts also speak of the server.
    static const QRegularExpression mismatch(
        QStringLiteral("server certificate for \"([^\"]*)\".*does not match host name \"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Capture 1 is the name on the certificate and capture 2 is the host name in the address; %3
    // shows the latter twice. DotMatchesEverything lets the match span a line break between the
    // two quoted names.
    if (const auto m = mismatch.match(driverText); m.hasMatch())
        return QStringLiteral("o certificado do servidor de dados %1 foi emitido para o nome \"%2\", mas o endereço usa "
                              "\"%3\". Use no endereço o nome que está no certificado, ou peça ao responsável pelo "
                              "servidor um certificado com o nome \"%3\".")
            .arg(hostPort, m.captured(1), m.captured(2));
    // This catches the same mismatch when the names are not quoted as the expression expects.
    if (has("does not match host name"))
        return QStringLiteral("o certificado do servidor de dados %1 foi emitido para outro nome que não o do endereço. "
                              "Use no endereço o nome que está no certificado.").arg(hostPort);
    static const QRegularExpression rootFile(QStringLiteral("root certificate file \"([^\"]*)\" does not exist"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto m = rootFile.match(driverText); m.hasMatch())
        return QStringLiteral("falta nesta estação o certificado da autoridade (CA) do laboratório, \"%1\", que "
                              "sslmode=verify-full exige para conferir o servidor de dados %2. Copie-o para esse "
                              "arquivo ou indique-o com sslrootcert no endereço.").arg(m.captured(1), hostPort);
    if (has("certificate verify failed") || has("self-signed certificate") || has("unable to get local issuer"))
        return QStringLiteral("o certificado do servidor de dados %1 não foi emitido pela autoridade (CA) que esta "
                              "estação conhece (sslrootcert). Confira se o arquivo da CA é o do laboratório.").arg(hostPort);
    if (has("certificate has expired"))
        return QStringLiteral("o certificado do servidor de dados %1 venceu. Peça ao responsável pelo servidor um "
                              "certificado novo.").arg(hostPort);
    if (has("server does not support ssl"))
        return QStringLiteral("o servidor de dados %1 não aceita conexões seguras (ssl = off no servidor), mas o endereço "
                              "as exige (sslmode). Ative o SSL no servidor.").arg(hostPort);
    if (has("no pg_hba.conf entry"))
        return QStringLiteral("o servidor de dados %1 não tem em pg_hba.conf uma linha que admita esta estação "
                              "(endereço, usuário, banco ou SSL). Peça ao responsável pelo servidor para liberar o acesso.")
            .arg(hostPort);
    // Checked before the bare "password" test, so a wrong password gets this more exact message.
    if (has("password authentication failed"))
        return QStringLiteral("o servidor de dados %1 recusou a senha deste usuário. Confira a linha do usuário no "
                              "arquivo de senhas (~/.pgpass): \":\" e \"\\\" na senha vão escritos \"\\:\" e \"\\\\\".")
            .arg(hostPort);
    if (has("no password supplied") || has("fe_sendauth"))
        return QStringLiteral("o servidor de dados %1 pediu uma senha e esta estação não tem uma para este usuário "
                              "no arquivo de senhas (~/.pgpass, modo 600).").arg(hostPort);
    // This broad test comes after the specific password cases; "role" is only counted together
    // with "does not exist".
    if (has("authentication") || has("password") || (has("role") && has("does not exist")) || has("permission denied"))
        return QStringLiteral("o servidor de dados %1 recusou o acesso desta estação (usuário, senha no arquivo de "
                              "senhas ou permissão do servidor). Peça ao responsável pelo servidor para liberar o acesso.")
            .arg(hostPort);
    // Comes after the access tests, so a text that speaks of both a database and a refused
    // permission gets the access message.
    if (has("database") && has("does not exist"))
        return QStringLiteral("o banco de dados não existe no servidor %1. Peça ao responsável pelo servidor para criá-lo.")
            .arg(hostPort);
    // Any other text mentioning SSL lands here, since every specific certificate and SSL case was
    // tested first.
    if (has("ssl"))
        return QStringLiteral("a conexão segura (SSL) com o servidor de dados %1 falhou; verifique o parâmetro sslmode "
                              "e os certificados.").arg(hostPort);
    if (has("could not translate host name"))
        return QStringLiteral("o nome do servidor de dados %1 não foi encontrado na rede (DNS). Verifique o nome no "
                              "endereço.").arg(hostPort);
    return QStringLiteral("o servidor de dados %1 não responde. Verifique a rede e se o servidor está ligado.").arg(hostPort);
}

} // namespace zarnel
