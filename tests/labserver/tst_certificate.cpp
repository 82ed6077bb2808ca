// A station that checks the server's certificate (sslmode=verify-full) is
// told the real cause: a certificate issued for another name, or the lab's
// CA missing on the station, with the server's address and port. The test
// server gets TLS on a loopback address for this test only.
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// An address of the loopback network nothing else of this machine uses.
const char* const kAddress = "127.31.41.59";

// Whether address:port can be listened on now.
bool portFree(const char* address, int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    const bool ok = ::inet_pton(AF_INET, address, &a.sin_addr) == 1
                    && ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// TLS on the test server, listening on kAddress, with a certificate issued
// for "outro-nome"; the server as it was at the end.
class TlsServer {
public:
    TlsServer()
    {
        dir_.setAutoRemove(true);
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=outro-nome"), QStringLiteral("-keyout"), key(), QStringLiteral("-out"),
                       certificate()});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            why_ = QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(openssl.readAll());
            return;
        }
        // The server (run as nobody when the tests run as root) reads its key
        // only when it owns it alone.
        QFile::setPermissions(key(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(certificate(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        if (::geteuid() == 0) {
            if (const passwd* nobody = ::getpwnam("nobody"))
                if (::chown(QFile::encodeName(key()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                    why_ = QStringLiteral("could not give the key to the server's user");
        }
        if (!portFree(kAddress, 5432)) {
            why_ = QStringLiteral("%1:5432 is taken").arg(QString::fromLatin1(kAddress));
            return;
        }
        const QStringList settings{QStringLiteral("ALTER SYSTEM SET ssl = on"),
                                   QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'").arg(certificate()),
                                   QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1'").arg(key()),
                                   QStringLiteral("ALTER SYSTEM SET listen_addresses = '%1'").arg(QString::fromLatin1(kAddress))};
        changed_ = true;
        for (const QString& s : settings)
            if (!serverExec(QStringLiteral("postgres"), s))
                why_ = QStringLiteral("the server refused: ") + s;
        if (why_.isEmpty() && !serverControl(QStringLiteral("restart")))
            why_ = QStringLiteral("the server did not restart with TLS");
    }
    ~TlsServer()
    {
        if (!changed_)
            return;
        // A server that did not come back with TLS is started as it is first.
        if (!serverExec(QStringLiteral("postgres"), QStringLiteral("SELECT 1")))
            serverControl(QStringLiteral("resume"));
        for (const char* s : {"ssl", "ssl_cert_file", "ssl_key_file", "listen_addresses"})
            serverExec(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM RESET %1").arg(QString::fromLatin1(s)));
        if (!serverControl(QStringLiteral("restart")))
            qWarning("the test server did not come back without TLS");
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    const QString& unavailable() const { return why_; }
    QString certificate() const { return dir_.filePath(QStringLiteral("servidor.crt")); }
    QString key() const { return dir_.filePath(QStringLiteral("servidor.key")); }

private:
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/zarnel-tls-XXXXXX")};
    QString why_;
    bool changed_ = false;
};

} // namespace

class CertificateTests : public QObject {
    Q_OBJECT
private slots:
    void causeOfARefusedCertificateIsNamed_data()
    {
        QTest::addColumn<QString>("authority"); // sslrootcert; "<ours>": the server's own certificate
        QTest::addColumn<QStringList>("named");
        QTest::newRow("issued for another name")
            << "<ours>"
            << QStringList{QStringLiteral("foi emitido para o nome \"outro-nome\""),
                           QStringLiteral("o endereço usa \"%1\"").arg(QString::fromLatin1(kAddress))};
        QTest::newRow("the lab's CA missing on the station")
            << "/nonexistent/zarnel/ca.crt"
            << QStringList{QStringLiteral("certificado da autoridade (CA) do laboratório, \"/nonexistent/zarnel/ca.crt\"")};
    }
    void causeOfARefusedCertificateIsNamed()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        QFETCH(QString, authority);
        QFETCH(QStringList, named);
        TestHome home;
        TlsServer tls;
        if (!tls.unavailable().isEmpty())
            QSKIP(qPrintable(tls.unavailable()));
        const QString address = QStringLiteral("host=%1 port=5432 dbname=%2 user=zarnel_admin sslmode=verify-full "
                                               "sslrootcert=%3 connect_timeout=5")
                                    .arg(QString::fromLatin1(kAddress), home.database()->name(),
                                         authority == QLatin1String("<ours>") ? tls.certificate() : authority);
        try {
            EvaluationTables db(StorePlace::named(home.path(), address));
            QFAIL("opened");
        } catch (const StoreError& e) {
            for (const QString& n : named)
                QVERIFY2(e.text().contains(n), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("%1:5432").arg(QString::fromLatin1(kAddress))), qPrintable(e.text()));
            QVERIFY2(!e.text().contains(QStringLiteral("não responde")), qPrintable(e.text()));
        }
    }
};

int runCertificateTests(int argc, char** argv)
{
    CertificateTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_certificate.moc"
