// Protocol files with odd contents, through the real import-protocols:
// a description of 10 KB, NUL bytes, bytes that are not UTF-8, a file that
// is missing or is a folder. Refusals are Portuguese and leave the store's
// bytes as they were; what is accepted is stored as read.
#include "HelperPath.h"
#include "BadFolders.h"
#include "StoreMaker.h"
#include "TestHome.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel::test;

namespace {

// Opens the store on its own connection, "import-check", and reads the Descricao of one protocol.
// An empty string comes back when the open, the query or the row is missing. The inner scope
// destroys db and q before removeDatabase, as Qt requires for a connection that is no longer used.
QString storedDescription(const QString& store, int protocol)
{
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("import-check"));
        db.setDatabaseName(store);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Descricao FROM protocolos WHERE Protocolo = ?"));
            q.addBindValue(protocol);
            if (q.exec() && q.next())
                out = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("import-check"));
    return out;
}

} // namespace

class ImportTests : public QObject {
    Q_OBJECT

private slots:
    void oddProtocolFiles_data()
    {
        // Each line is a protocol number, then the description and the complement, separated by
        // tabs and ended by CRLF.
        QTest::addColumn<QByteArray>("contents"); // "<folder>" and "<missing>" are no file
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("says");     // in stderr when refused, stored when accepted
        QTest::newRow("description of 10 KB")
            << QByteArray("9\t" + QByteArray("X").repeated(10 * 1024) + "\tC\r\n") << false
            << "a descrição tem mais de 50 caracteres";
        QTest::newRow("complement of 10 KB") << QByteArray("9\tLONGO\t" + QByteArray("Y").repeated(10 * 1024) + "\r\n")
                                             << true << "LONGO";
        // The lengths 16 and 10 are given because a QByteArray built from a plain string would
        // stop at the first NUL. For example, "9\tANTES\0DEPOIS\r\n" is 2 + 5 + 1 + 6 + 2 = 16
        // bytes.
        QTest::newRow("NUL inside a description") << QByteArray("9\tANTES\0DEPOIS\r\n", 16) << true
                                                  << QStringLiteral("ANTES") + QChar(0) + QStringLiteral("DEPOIS");
        // Accepted descriptions are expected upper-cased, as in "LONGO" and the other expected
        // texts.
        QTest::newRow("not UTF-8: read as Windows-1252") << QByteArray("9\tcorrida \xE0 tarde\xFF\r\n") << true
                                                         << QStringLiteral("CORRIDA À TARDEŸ");
        QTest::newRow("NUL for a number") << QByteArray("8\tA\r\n\0\tX\r\n", 10) << false
                                          << "linha 2: \"?\" não é um número de protocolo";
        QTest::newRow("missing file") << QByteArray("<missing>") << false << "o arquivo não existe";
        QTest::newRow("a folder") << QByteArray("<folder>") << false << "há uma pasta com esse nome";
    }

    void oddProtocolFiles()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, accepted);
        QFETCH(QString, says);
        TestHome home;
        // A small store, so the import's changes show clearly in its bytes.
        const QString store = makeStore(home.path(), 3, 2);
        const QString file = home.file(QStringLiteral("protocolos.txt"));
        if (contents == "<folder>") {
            QVERIFY(QDir().mkpath(file));
        } else if (contents != "<missing>") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        const QByteArray before = fileDigest(store);
        QProcess p;
        // Runs the import helper as a separate process, giving -d with the home folder and the
        // file. Only its exit code, stderr and the store are checked afterwards.
        p.start(helperPath(IMPORT_PROTOCOLS_EXE), {QStringLiteral("-d"), home.path(), file});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A refusal must exit with 1, give the Portuguese reason on stderr, contain no English
        // once the file path is removed, and leave the store's bytes as they were.
        if (!accepted) {
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(err.contains(says), qPrintable(err));
            QVERIFY2(englishIn(QString(err).remove(file)).isEmpty(), qPrintable(err));
            QCOMPARE(fileDigest(store), before);
            return;
        }
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        const QString stored = storedDescription(store, 9);
        // startsWith is used because only the start of the stored text is checked. For the 10 KB
        // complement row, the description "LONGO" is what is read back.
        QVERIFY2(stored.startsWith(says), qPrintable(stored));
    }
};

// Created without a parent, so whoever calls this must delete it.
QObject* makeImportTests() { return new ImportTests; }

#include "tst_import.moc"
