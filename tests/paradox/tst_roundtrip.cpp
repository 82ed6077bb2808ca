// A store written out as the other installation's tables and imported into
// an empty store gives the same rows, and print's export of every
// evaluation is byte for byte the same from both stores.
#include "FixtureGenerator.h"
#include "LabTables.h"
#include "ParadoxWriter.h"
#include "TableImport.h"
#include "TestStore.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include "print/DataExport.h"
#include "print/PrinterData.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Exports every maval record index, 0 to recordCount − 1, of the folder's store and returns the
// file's bytes. It returns an empty array when writeEvaluationExport fails, so two failed exports
// would compare equal.
QByteArray exportOf(const QString& folder, const QString& file)
{
    TD td(folder);
    QList<int> rows;
    for (int r = 0; r < td.maval().recordCount(); ++r)
        rows << r;
    ExportFile out(file);
    if (!writeEvaluationExport(out, td.maval(), td.saval(), rows))
        return QByteArray();
    // The file is read back only after commit, so the bytes are those of the finished export.
    out.commit();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class RoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void storeThroughTablesAndBack_data();
    void storeThroughTablesAndBack();
};

// Two ways of writing the tables: code page 1252 with names as stored, and code page 850 with
// upper-case names. Both must import to the same rows and the same export.
void RoundTripTest::storeThroughTablesAndBack_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<bool>("upperCase");
    QTest::newRow("1252") << 1252 << false;
    QTest::newRow("850, upper-case names") << 850 << true;
}

void RoundTripTest::storeThroughTablesAndBack()
{
    QFETCH(int, codePage);
    QFETCH(bool, upperCase);
    if (qEnvironmentVariableIsSet("ZARNEL_TEST_SERVER"))
        QSKIP("print's export reads the programs' store, which a server run puts on the server");
    TestStore source;
    FixtureOptions o;
    o.evaluations = 400;
    o.athletes = 25;
    // generateFixture returns how many rows it made; zero would leave nothing to compare.
    QVERIFY(generateFixture(source.db->store(), o) > 0);
    source.db->refreshAll();
    // What a lab's own hands leave: accents, an observation over two lines,
    // a long memo, a split still to be measured.
    source.addAthlete(QStringLiteral("MARIA DA CONCEIÇÃO"), QDate(2005, 3, 4), QStringLiteral("F"),
                      QStringLiteral("CONCEIÇÃO"), QStringLiteral("LESÃO NO JOELHO"));
    source.addProtocol(9, QStringLiteral("ZIGUE-ZAGUE"),
                       QStringLiteral("Percurso em zigue-zague com cones a cada 5 m; a saída é parada, com a perna "
                                      "da frente sobre a linha. Repetição após três minutos de recuperação."));
    source.addEvaluation(900, 2, 190, {{10, 1900}, {0, 1100}, {10, 1850}, {10, 1120}});
    {
        Table& m = source.db->maval();
        QVERIFY(m.findKey(900));
        m.edit();
        // The CR LF pair checks that a two-line observation survives the code page and comes back
        // unchanged.
        m.fieldByName(QStringLiteral("Observacoes")).setValue(QStringLiteral("SAÍDA LENTA\r\nREPETIR NA PRÓXIMA SESSÃO"));
        m.fieldByName(QStringLiteral("AvaliadoNome")).setValue(QStringLiteral("MARIA DA CONCEIÇÃO"));
        m.post();
    }

    QTemporaryDir tables;
    LegacyWriteOptions w;
    w.codePage = codePage;
    w.upperCaseNames = upperCase;
    writeStoreAsParadox(source.db->store(), tables.path(), w);

    QTemporaryDir target;
    {
        // The block ends this Store before exportOf opens the same zarnel.db in target.
        Store empty(QDir(target.path()).filePath(QStringLiteral("zarnel.db")), schema::all());
        ImportOptions io;
        io.dryRun = false;
        const ImportReport r = importTables(tables.path(), empty, io);
        QCOMPARE(r.outcome, ImportReport::Outcome::Imported);
        // Each table must be read in full and every row imported, none skipped.
        for (const TableReport& t : r.tables) {
            QCOMPARE(t.skippedTotal(), 0);
            QCOMPARE(t.imported, t.read);
        }
        // Figures recorded by the suite's own rules recompute to the bit;
        // evaluation 900 was stored without its accumulated figures and totals.
        QCOMPARE(r.checks.size(), 1);
        QCOMPARE(r.checks[0].evaluation, 900);
        // Every table of the schema must hold the same rows in both stores, not only the tables
        // the export reads.
        for (const TableDef& def : schema::all())
            QCOMPARE(storeRows(empty, def.name), storeRows(source.db->store(), def.name));
    }
    // Both exports go into the tables folder under different names, so neither overwrites the
    // other.
    const QByteArray before = exportOf(source.home.path(), QDir(tables.path()).filePath(QStringLiteral("a.sdf")));
    const QByteArray after = exportOf(target.path(), QDir(tables.path()).filePath(QStringLiteral("b.sdf")));
    // Guards against two empty exports comparing equal when writing failed for both.
    QVERIFY(before.size() > 10000);
    // The accented name must reach the export, showing the import kept the accents under either
    // code page.
    QVERIFY(before.contains(QByteArray("MARIA DA CONCEI\xC7\xC3O")));
    QCOMPARE(after, before);
}

QObject* makeRoundTripTest() { return new RoundTripTest; }

#include "tst_roundtrip.moc"
