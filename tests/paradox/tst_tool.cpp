// import-tables on the command line: help and version, wrong command lines,
// a dry run that makes no store, an import, the question about numbers
// already stored answered on standard input, and a refused folder.
#include "HelperPath.h"
#include "LabTables.h"
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include "data/Store.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Outcome of one run of the tool. status stays -1 when the tool did not start or did not exit
// normally.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Starts import-tables with args, writes input to its standard input and then closes it. A tool
// asking a question therefore sees end of input right after the given answer, or at once when
// input is empty. It waits up to five minutes and reads both output streams as UTF-8.
Run run(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(helperPath(IMPORT_TABLES_EXE), args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    Run r;
    // A crash gives -1, which no expected exit code equals.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Counts the maval rows of the store in home, opened with the full schema.
int evaluationsIn(const QString& home)
{
    Store s(EvaluationTables::fileNameIn(home), schema::all());
    return int(storeRows(s, QStringLiteral("maval")).size());
}

} // namespace

class ToolTest : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void dryRunThenImport();
    void numbersAlreadyStored_data();
    void numbersAlreadyStored();
    void damagedFolderRefused();
    void killedHalfWay();
};

void ToolTest::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // out and err are matched with contains, so an empty expectation always passes. For --version,
    // only the name followed by a space is checked.
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("Uso: import-tables --from PASTA [--home PASTA] [--dry-run] [--json]")
                          << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("import-tables ")
                             << QString();
    // Wrong command lines exit with status 2 before any folder is read.
    QTest::newRow("no folder") << QStringList{QStringLiteral("--dry-run")} << 2 << QString()
                               << QStringLiteral("informe a pasta das tabelas com --from PASTA");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--from"), QStringLiteral("/tmp"), QStringLiteral("--tudo")}
                                    << 2 << QString() << QStringLiteral("opção desconhecida: tudo");
    QTest::newRow("folder without value") << QStringList{QStringLiteral("--from")} << 2 << QString()
                                          << QStringLiteral("falta a pasta depois de --from ou --home");
    QTest::newRow("extra argument") << QStringList{QStringLiteral("--from"), QStringLiteral("/tmp"), QStringLiteral("mais")}
                                    << 2 << QString() << QStringLiteral("argumento não reconhecido: mais");
}

void ToolTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = run(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void ToolTest::dryRunThenImport()
{
    QTemporaryDir tables, home;
    LabTables::smallLab().write(tables.path());
    // With --json the dry run prints one report object. The test reads its outcome, the imported
    // count of the fourth table and the first divergence.
    const Run dry = run({QStringLiteral("--from"), tables.path(), QStringLiteral("--home"), home.path(),
                         QStringLiteral("--dry-run"), QStringLiteral("--json")});
    QCOMPARE(dry.status, 0);
    const QJsonObject j = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    QCOMPARE(j.value(QStringLiteral("resultado")).toString(), QStringLiteral("simulacao"));
    QCOMPARE(j.value(QStringLiteral("tabelas")).toArray().at(3).toObject().value(QStringLiteral("importadas")).toInt(), 5);
    // Evaluation 105 is the one divergence, the same one the real import reports in its text
    // below.
    QCOMPARE(j.value(QStringLiteral("divergencias")).toArray().at(0).toObject().value(QStringLiteral("avaliacao")).toInt(), 105);
    // A dry run makes no store.
    QVERIFY(!QFile::exists(EvaluationTables::fileNameIn(home.path())));

    // The same folder is imported for real into the same home, this time without --dry-run.
    const Run real = run({QStringLiteral("--from"), tables.path(), QStringLiteral("--home"), home.path()});
    QCOMPARE(real.status, 0);
    QVERIFY2(real.out.contains(QStringLiteral("Importação concluída.")), qPrintable(real.out));
    QVERIFY(real.out.contains(QStringLiteral("Avaliação 105: Velocidademaxima gravado 8,5")));
    QCOMPARE(evaluationsIn(home.path()), 5);
    // The store the import made holds the lab's protocols only.
    Store s(EvaluationTables::fileNameIn(home.path()), schema::all());
    QCOMPARE(storeRows(s, QStringLiteral("protocolos")), normalisedRows(LabTables::smallLab(), QStringLiteral("protocolos")));
}

void ToolTest::numbersAlreadyStored_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("evaluations");
    // Answering s keeps 101 and 102 and imports 103 to 106, six in all. n stops with status 1 and
    // leaves the two already stored.
    QTest::newRow("skip them") << QByteArray("s\n") << 0 << 6;
    QTest::newRow("stop") << QByteArray("n\n") << 1 << 2;
    // Empty input closes standard input at once, so the tool reads end of input and acts as for
    // the default N in its question.
    QTest::newRow("no answer") << QByteArray() << 1 << 2;
}

void ToolTest::numbersAlreadyStored()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(int, evaluations);
    QTemporaryDir first, second, home;
    LabTables lab = LabTables::smallLab();
    QList<QVariantList> all = lab.rows[QStringLiteral("maval")];
    // The store already holds evaluations 101 and 102; the folder brings
    // them again with the others and a new one, 106.
    LabTables early = lab;
    // all.mid(0, 2) keeps the first two evaluation rows, 101 and 102, for the first import, which
    // has no clash and asks nothing.
    early.rows[QStringLiteral("maval")] = all.mid(0, 2);
    early.write(first.path());
    QCOMPARE(run({QStringLiteral("--from"), first.path(), QStringLiteral("--home"), home.path()}).status, 0);
    QCOMPARE(evaluationsIn(home.path()), 2);
    lab.addEvaluation(106, 3, 1, 2, 3, 0, {{10, 1950}, {10, 1130}, {10, 1040}});
    lab.write(second.path());

    const Run r = run({QStringLiteral("--from"), second.path(), QStringLiteral("--home"), home.path()}, answer);
    QCOMPARE(r.status, status);
    // Whatever the answer, the question and the clashing numbers go to standard error.
    QVERIFY2(r.err.contains(QStringLiteral("têm um número que o banco de dados já tem")), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("maval: 101, 102")));
    QVERIFY(r.err.contains(QStringLiteral("Importar as demais linhas e manter as que o banco já tem? [s/N]")));
    QCOMPARE(evaluationsIn(home.path()), evaluations);
}

void ToolTest::damagedFolderRefused()
{
    QTemporaryDir tables, home;
    LabTables::smallLab().write(tables.path());
    QFile f(QDir(tables.path()).filePath(QStringLiteral("saval.db")));
    // Cutting the last 100 bytes of saval.db makes the file incomplete, and the whole folder must
    // be refused.
    QVERIFY(f.resize(f.size() - 100));
    const Run r = run({QStringLiteral("--from"), tables.path(), QStringLiteral("--home"), home.path()});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("O arquivo \"saval.db\" está danificado")), qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Importação recusada; nada foi gravado.")));
    // Nothing was written, not even the rows of the undamaged tables.
    QCOMPARE(evaluationsIn(home.path()), 0);
}

// The tool killed while its rows are being written: the store is as it was.
void ToolTest::killedHalfWay()
{
    // 12000 evaluations of three splits each make the write long enough to be interrupted.
    LabTables lab = LabTables::smallLab();
    lab.rows[QStringLiteral("maval")].clear();
    lab.rows[QStringLiteral("saval")].clear();
    for (int e = 1; e <= 12000; ++e)
        lab.addEvaluation(e, 1 + e % 3, 1 + e % 2, 2, 3, 150, {{10, 1900 + e % 40}, {10, 1100}, {10, 1000}});
    QTemporaryDir tables, home;
    // The first import brings only the groups and athletes, since protocols, evaluations and
    // splits are cleared.
    LabTables early = LabTables::smallLab();
    early.rows[QStringLiteral("maval")].clear();
    early.rows[QStringLiteral("saval")].clear();
    early.rows[QStringLiteral("protocolos")].clear();
    early.write(tables.path());
    // A store holding the lab's groups and athletes already.
    QCOMPARE(run({QStringLiteral("--from"), tables.path(), QStringLiteral("--home"), home.path()}).status, 0);
    // The second folder leaves out the groups and athletes the store already holds. The killed
    // import therefore writes only protocols, evaluations and splits.
    lab.rows[QStringLiteral("grupos")].clear();
    lab.rows[QStringLiteral("avaliados")].clear();
    lab.write(tables.path());
    QString before;
    {
        Store s(EvaluationTables::fileNameIn(home.path()), schema::all());
        before = storeSnapshot(s);
    }

    QProcess p;
    p.start(helperPath(IMPORT_TABLES_EXE), {QStringLiteral("--from"), tables.path(), QStringLiteral("--home"), home.path()});
    QVERIFY(p.waitForStarted());
    const QString wal = EvaluationTables::fileNameIn(home.path()) + QStringLiteral("-wal");
    // Pages written out of the transaction's cache show it is writing.
    QDeadlineTimer deadline(120000);
    // Polls until the write-ahead log passes 1 MiB, the tool exits, or 120 s pass.
    // waitForFinished(5) serves as the pause and returns early if the tool ends.
    while (QFileInfo(wal).size() < 1024 * 1024 && p.state() == QProcess::Running && !deadline.hasExpired())
        p.waitForFinished(5);
    // If the tool had already finished or time ran out, killing it would prove nothing. SIGKILL
    // then stops it with no chance to finish or undo anything itself.
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);

    Store s(EvaluationTables::fileNameIn(home.path()), schema::all());
    // The store opens to exactly the snapshot taken before, so no part of the interrupted write is
    // kept.
    QCOMPARE(storeSnapshot(s), before);
}

QObject* makeToolTest() { return new ToolTest; }

#include "tst_tool.moc"
