// The import of another installation's tables: a small lab comes in whole
// and to the bit, whatever the file names' letter case and the code page;
// every refusal (numbers already stored, orphan splits, repeated keys,
// values outside their field's rules) is reported by table and row and
// never stored half; a damaged, cut or incomplete set of files, or a
// cancel, leaves the store exactly as it was; the folder is only read.
#include "LabTables.h"
#include "TableImport.h"
#include "TestHome.h"
#include "TestStore.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/Table.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Each case changes the fixture, the write options or the written files before one import.
// cases_data pairs each case with its expected outcome, per-table counts, skip text and error
// fragment.
enum class Case {
    SmallLab,
    UpperCaseNames,
    UpperCaseFieldNames,
    MissingField,
    WrongFieldType,
    CodePage850,
    ExistingEvaluation,
    OrphanSplits,
    RepeatedSplitKey,
    RepeatedEvaluationKey,
    ProtocolOver128,
    SexOtherThanMF,
    TextTooLong,
    TruncatedFile,
    MissingMemoFile,
    NotATable,
    UnknownCodePage,
    MissingTable,
};

// The files of a folder and their bytes' digests.
QMap<QString, QByteArray> digests(const QString& folder)
{
    // Files are keyed by name only. Comparing the maps before and after an import shows whether
    // any file was added, removed or changed.
    QMap<QString, QByteArray> out;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        out.insert(it.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

// "maval.numero_existente=1;saval.sem_avaliacao=2" of a report.
QString skippedText(const ImportReport& r)
{
    // Zero counts are left out, so a report that skipped nothing gives an empty string, which the
    // rows expecting QString() rely on.
    QStringList parts;
    for (const TableReport& t : r.tables)
        for (auto it = t.skipped.begin(); it != t.skipped.end(); ++it)
            if (it.value())
                parts << QStringLiteral("%1.%2=%3").arg(t.table, skipReasonKey(it.key())).arg(it.value());
    return parts.join(QLatin1Char(';'));
}

// The list is padded to five with zeros, so a refused report that lists fewer tables still
// compares equal to the all-zero list.
QList<int> importedCounts(const ImportReport& r)
{
    QList<int> n;
    for (const TableReport& t : r.tables)
        n << t.imported;
    while (n.size() < 5)
        n << 0;
    return n;
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void clashChoice();
    void numbersContinueAfterImported();
    void derivedFiguresChecked();
    void cancelHalfWay();
    void dryRunWritesNothing();
};

void ImportTest::cases_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<int>>("imported");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("error");
    using O = ImportReport::Outcome;
    // Counts are in table order: protocolos, grupos, avaliados, maval, saval. whole is six
    // protocols, two groups, three athletes, five evaluations and nineteen split rows (4 + 6 + 3 +
    // 4 + 2, reaction rows included).
    const QList<int> whole{6, 2, 3, 5, 19};
    const QList<int> none{0, 0, 0, 0, 0};
    QTest::newRow("small lab") << int(Case::SmallLab) << int(O::Imported) << whole << QString() << QString();
    QTest::newRow("upper-case file names") << int(Case::UpperCaseNames) << int(O::Imported) << whole << QString() << QString();
    QTest::newRow("code page 850") << int(Case::CodePage850) << int(O::Imported) << whole << QString() << QString();
    QTest::newRow("upper-case field names") << int(Case::UpperCaseFieldNames) << int(O::Imported) << whole << QString()
                                            << QString();
    // A maval table without its last field still imports every row; cases then checks that the
    // field comes in empty.
    QTest::newRow("a field missing") << int(Case::MissingField) << int(O::Imported) << whole << QString() << QString();
    // Npontos is redeclared as type 0x01 of length 4, which the expected error names A4. A field
    // that cannot hold its integer refuses the whole import.
    QTest::newRow("a field of another type")
        << int(Case::WrongFieldType) << int(O::Refused) << none << QString()
        << QStringLiteral("O campo Npontos da tabela \"maval.DB\" é do tipo A4, que não guarda um valor de inteiro");
    // The store already holds evaluation 102, so with Skip its maval row and its six splits are
    // not imported: 5 - 1 = 4 evaluations and 19 - 6 = 13 splits.
    QTest::newRow("evaluation number already stored")
        << int(Case::ExistingEvaluation) << int(O::Imported) << QList<int>{6, 2, 3, 4, 13}
        << QStringLiteral("maval.numero_existente=1;saval.numero_existente=6") << QString();
    // Two splits of evaluation 999, which has no maval row, are skipped; the nineteen real splits
    // still come in.
    QTest::newRow("orphan splits") << int(Case::OrphanSplits) << int(O::Imported) << whole
                                   << QStringLiteral("saval.sem_avaliacao=2") << QString();
    // Worked: the copy of 101's sequence 2 makes two rows with that key, and both are refused.
    // Evaluation 101 is then refused as linked, and so are its reaction row and sequences 1 and 3.
    // Of 20 saval rows read, 15 are imported.
    QTest::newRow("repeated split key")
        << int(Case::RepeatedSplitKey) << int(O::Imported) << QList<int>{6, 2, 3, 4, 15}
        << QStringLiteral("maval.ligada_a_linha_recusada=1;saval.chave_repetida=2;saval.ligada_a_linha_recusada=3")
        << QString();
    // Evaluation 104 appears twice, so both copies are refused, and its four splits are refused as
    // linked. That leaves 4 evaluations and 19 - 4 = 15 splits.
    QTest::newRow("repeated evaluation key")
        << int(Case::RepeatedEvaluationKey) << int(O::Imported) << QList<int>{6, 2, 3, 4, 15}
        << QStringLiteral("maval.chave_repetida=2;saval.ligada_a_linha_recusada=4") << QString();
    // Protocol 130 is refused, while the six others still import.
    QTest::newRow("protocol over 128") << int(Case::ProtocolOver128) << int(O::Imported) << whole
                                       << QStringLiteral("protocolos.valor_invalido=1") << QString();
    // Athlete 3 with sex "X" is refused, leaving two athletes, yet all five evaluations and
    // nineteen splits still import.
    QTest::newRow("sex other than M or F") << int(Case::SexOtherThanMF) << int(O::Imported) << QList<int>{6, 2, 2, 5, 19}
                                           << QStringLiteral("avaliados.valor_invalido=1") << QString();
    // The written field is widened to 60, so the file can hold the long name; the store then
    // refuses that athlete as an invalid value.
    QTest::newRow("text longer than its field")
        << int(Case::TextTooLong) << int(O::Imported) << QList<int>{6, 2, 2, 5, 19}
        << QStringLiteral("avaliados.valor_invalido=1") << QString();
    // Damaged or missing files and an unknown code page refuse the whole import, with nothing
    // counted. r.error need only contain the given fragment.
    QTest::newRow("truncated file") << int(Case::TruncatedFile) << int(O::Refused) << none << QString()
                                    << QStringLiteral("\"maval.DB\" está danificado: o arquivo está incompleto (cortado)");
    QTest::newRow("missing memo file") << int(Case::MissingMemoFile) << int(O::Refused) << none << QString()
                                       << QStringLiteral("Falta o arquivo de memorandos da tabela \"protocolos.db\"");
    QTest::newRow("not a table") << int(Case::NotATable) << int(O::Refused) << none << QString()
                                 << QStringLiteral("\"grupos.db\" está danificado");
    QTest::newRow("unknown code page") << int(Case::UnknownCodePage) << int(O::Refused) << none << QString()
                                       << QStringLiteral("usa a página de código 7777");
    QTest::newRow("missing table") << int(Case::MissingTable) << int(O::Refused) << none << QString()
                                   << QStringLiteral("Falta a tabela \"saval.db\" na pasta.");
}

void ImportTest::cases()
{
    QFETCH(int, which);
    QFETCH(int, outcome);
    QFETCH(QList<int>, imported);
    QFETCH(QString, skipped);
    QFETCH(QString, error);
    const Case c = Case(which);

    TestStore s;
    // The store's own evaluation 102, with two splits, is added before the snapshot, so refused
    // imports are compared against a store that already holds it.
    if (c == Case::ExistingEvaluation)
        s.addEvaluation(102, 1, 0, {{35, 5000}, {35, 5100}});
    const QString before = storeSnapshot(s.db->store());

    LabTables lab = LabTables::smallLab();
    LegacyWriteOptions options;
    switch (c) {
    case Case::UpperCaseNames: options.upperCaseNames = true; break;
    case Case::CodePage850: options.codePage = 850; break;
    case Case::UnknownCodePage: options.codePage = 7777; break;
    // Every table is declared with upper-cased field names through lab.fields; the rows themselves
    // are unchanged.
    case Case::UpperCaseFieldNames:
        for (const TableDef& def : schema::all()) {
            QList<LegacyField> f = legacyFields(def);
            for (LegacyField& x : f)
                x.name = x.name.toUpper();
            lab.fields[def.name] = f;
        }
        break;
    case Case::MissingField: {
        // An older table without the evaluator (the last field).
        QList<LegacyField> f = legacyFields(schema::maval());
        // This checks that the dropped field is Avaliador. The rows still carry a value for it,
        // but the writer gets the shorter field list.
        QCOMPARE(f.takeLast().name, QStringLiteral("Avaliador"));
        lab.fields[QStringLiteral("maval")] = f;
        break;
    }
    case Case::WrongFieldType: {
        QList<LegacyField> f = legacyFields(schema::maval());
        for (LegacyField& x : f)
            if (x.name == QLatin1String("Npontos"))
                x = {x.name, 0x01, 4};
        lab.fields[QStringLiteral("maval")] = f;
        break;
    }
    case Case::OrphanSplits:
        // Both rows belong to evaluation 999, which no maval row has.
        lab.rows[QStringLiteral("saval")] << QVariantList{999, 1, 10, 1500, 6.0, 21.6, 4.0, 10, 1500, 6.0, 21.6, 4.0}
                                          << QVariantList{999, 2, 10, 1200, 8.0, 28.8, 1.0, 20, 2700, 7.4, 26.6, 2.7};
        break;
    case Case::RepeatedSplitKey: {
        // Index 2 of saval is 101's sequence 2, after its reaction row and sequence 1, as the
        // QCOMPARE confirms. The changed ms keeps the copy from being identical, and primaryIndex
        // is turned off for this case.
        QVariantList copy = lab.rows[QStringLiteral("saval")][2];
        QCOMPARE(copy[0].toInt(), 101);
        copy[3] = 1200;
        lab.rows[QStringLiteral("saval")] << copy;
        options.primaryIndex = false;
        break;
    }
    case Case::RepeatedEvaluationKey:
        // The copy is appended, so key 104 appears twice in maval; again no primary index is
        // written.
        lab.rows[QStringLiteral("maval")] << lab.row(QStringLiteral("maval"), 104);
        options.primaryIndex = false;
        break;
    case Case::ProtocolOver128:
        lab.rows[QStringLiteral("protocolos")] << QVariantList{130, QStringLiteral("150 M"), QVariant()};
        break;
    case Case::SexOtherThanMF:
        lab.row(QStringLiteral("avaliados"), 3)[lab.column(QStringLiteral("avaliados"), QStringLiteral("Sexo"))] =
            QStringLiteral("X");
        break;
    case Case::TextTooLong: {
        QList<LegacyField> f = legacyFields(schema::avaliados());
        // Field 1 of avaliados is declared 60 long, and row 3's field 1 gets a name longer than
        // the store accepts.
        f[1].length = 60;
        lab.fields[QStringLiteral("avaliados")] = f;
        lab.row(QStringLiteral("avaliados"), 3)[1] = QStringLiteral("ANA LÚCIA ARAÚJO DOS SANTOS FERREIRA DE ALBUQUERQUE NETA");
        break;
    }
    default: break;
    }

    QTemporaryDir folder;
    lab.write(folder.path(), options);
    const QDir dir(folder.path());
    switch (c) {
    case Case::TruncatedFile: {
        QFile f(dir.filePath(QStringLiteral("maval.DB")));
        // The file is cut to half its bytes after it was written.
        QVERIFY(f.resize(f.size() / 2));
        break;
    }
    case Case::MissingMemoFile: QVERIFY(QFile::remove(dir.filePath(QStringLiteral("protocolos.mb")))); break;
    case Case::NotATable: {
        QFile f(dir.filePath(QStringLiteral("grupos.db")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 'x' bytes replace the whole table file.
        f.write(QByteArray(4096, 'x'));
        break;
    }
    case Case::MissingTable: QVERIFY(QFile::remove(dir.filePath(QStringLiteral("saval.db")))); break;
    default: break;
    }
    // The digests are taken after any damage, so the comparison after import sees only what the
    // import itself did.
    const QMap<QString, QByteArray> files = digests(folder.path());

    ImportOptions o;
    o.dryRun = false;
    // dryRun is false so rows are really stored, and Skip lets the clash cases import everything
    // else.
    o.clashes = ClashChoice::Skip;
    const ImportReport r = importTables(folder.path(), s.db->store(), o);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(importedCounts(r), imported);
    QCOMPARE(skippedText(r), skipped);
    if (!error.isEmpty())
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
    // The folder is only read.
    QCOMPARE(digests(folder.path()), files);

    // Any outcome other than Imported must leave the store's snapshot exactly as before.
    if (r.outcome != ImportReport::Outcome::Imported) {
        QCOMPARE(storeSnapshot(s.db->store()), before);
        return;
    }
    // Every refused row is told by its row number, and what is stored is
    // exactly what was written, field by field and bit by bit.
    for (const TableReport& t : r.tables) {
        // Clashes are listed in t.clashes rather than as problems, so only the other skip reasons
        // must each have one row problem, numbered from 1 to t.read.
        int told = 0;
        for (auto it = t.skipped.begin(); it != t.skipped.end(); ++it)
            if (it.key() != SkipReason::Clash)
                told += it.value();
        QCOMPARE(int(t.problems.size()), told);
        for (const RowProblem& p : t.problems)
            QVERIFY(p.row >= 1 && p.row <= t.read);
    }
    if (c == Case::MissingField) {
        QCOMPARE(r.table(QStringLiteral("maval"))->missingFields, QStringList{QStringLiteral("Avaliador")});
        QVERIFY(r.toText().contains(QStringLiteral("campos ausentes, importados vazios: Avaliador")));
        // Avaliador is the last field, so clearing each fixture row's last value gives what the
        // store should hold.
        for (QVariantList& m : lab.rows[QStringLiteral("maval")])
            m.last() = QVariant();
    }
    // Only cases with nothing refused compare whole tables. athleteName checks that the accents
    // came through.
    if (c == Case::SmallLab || c == Case::UpperCaseNames || c == Case::CodePage850 || c == Case::UpperCaseFieldNames
        || c == Case::MissingField) {
        for (const QString& table : {QStringLiteral("protocolos"), QStringLiteral("grupos"), QStringLiteral("avaliados"),
                                     QStringLiteral("maval"), QStringLiteral("saval")})
            QCOMPARE(storeRows(s.db->store(), table), normalisedRows(lab, table));
        QCOMPARE(s.athleteName(1), QStringLiteral("MARIA DA CONCEIÇÃO"));
    }
    if (c == Case::ExistingEvaluation) {
        // The stored evaluation 102 is the one that was there.
        const QList<QVariantList> splits = storeRows(s.db->store(), QStringLiteral("saval"));
        // The store's own 102 had two splits; none of the file's six splits for 102 may have been
        // added.
        const int own = int(std::count_if(splits.begin(), splits.end(), [](const QVariantList& v) { return v[0].toInt() == 102; }));
        QCOMPARE(own, 2);
        QCOMPARE(r.table(QStringLiteral("maval"))->clashes, QStringList{QStringLiteral("102")});
    }
    if (c == Case::RepeatedSplitKey) {
        const TableReport* t = r.table(QStringLiteral("saval"));
        // After key sorting, row 1 is 101's reaction row, refused as linked, and row 4 is the
        // second copy of key (101, 2).
        QCOMPARE(t->problems.first().reason, SkipReason::RelatedSkipped);
        QVERIFY(std::any_of(t->problems.begin(), t->problems.end(), [](const RowProblem& p) {
            return p.reason == SkipReason::RepeatedKey && p.key == QLatin1String("101, Sq. 2") && p.row == 4;
        }));
    }
    if (c == Case::ProtocolOver128) {
        const RowProblem& p = r.table(QStringLiteral("protocolos"))->problems.first();
        // The test expects protocol 130 to be read as row 7, after the six others in key order.
        QCOMPARE(p.row, 7);
        QCOMPARE(p.detail, QStringLiteral("Protocolo 130 fora de 0 a 128"));
    }
    if (c == Case::SexOtherThanMF)
        QCOMPARE(r.table(QStringLiteral("avaliados"))->problems.first().detail,
                 QStringLiteral("Sexo \"X\" (somente \"M\" ou \"F\")"));
}

// Numbers already stored: the dry run lists them, "stop" writes nothing,
// "skip" keeps the stored rows and imports the others.
void ImportTest::clashChoice()
{
    // Protocol 2 and evaluation 104 already exist in the store. Default options ({}) make a dry
    // run that reports the outcome Simulated and lists both clashes.
    TestStore s;
    s.addProtocol(2, QStringLiteral("OUTRO PROTOCOLO"));
    s.addEvaluation(104, 2, 0, {{10, 2000}});
    QTemporaryDir folder;
    LabTables::smallLab().write(folder.path());
    const QString before = storeSnapshot(s.db->store());

    const ImportReport dry = importTables(folder.path(), s.db->store(), {});
    QCOMPARE(dry.outcome, ImportReport::Outcome::Simulated);
    QCOMPARE(dry.table(QStringLiteral("protocolos"))->clashes, QStringList{QStringLiteral("2")});
    QCOMPARE(dry.table(QStringLiteral("maval"))->clashes, QStringList{QStringLiteral("104")});
    QCOMPARE(dry.clashCount(), 2);
    QCOMPARE(storeSnapshot(s.db->store()), before);

    ImportOptions stop;
    stop.dryRun = false;
    // With only dryRun turned off, the default clash choice stops and stores nothing.
    const ImportReport stopped = importTables(folder.path(), s.db->store(), stop);
    QCOMPARE(stopped.outcome, ImportReport::Outcome::Stopped);
    QCOMPARE(storeSnapshot(s.db->store()), before);

    ImportOptions skip = stop;
    skip.clashes = ClashChoice::Skip;
    const ImportReport done = importTables(folder.path(), s.db->store(), skip);
    QCOMPARE(done.outcome, ImportReport::Outcome::Imported);
    // With Skip: 6 - 1 protocols, 5 - 1 evaluations and 19 - 4 splits, since 104 had four.
    QCOMPARE(importedCounts(done), (QList<int>{5, 2, 3, 4, 15}));
    s.db->refreshAll();
    // The stored protocol 2 keeps its own description rather than the file's.
    QCOMPARE(s.db->protocolos().lookup(2)->value(QStringLiteral("Descricao")).toString(), QStringLiteral("OUTRO PROTOCOLO"));
}

// Auto-numbers continue after the highest number imported.
void ImportTest::numbersContinueAfterImported()
{
    // Group 2 is renumbered 7, and the evaluations pointing to it follow, so the highest imported
    // group number is 7. The next group added must get 8, and the next athlete 4, after the three
    // imported.
    LabTables lab = LabTables::smallLab();
    lab.row(QStringLiteral("grupos"), 2)[0] = 7;
    for (QVariantList& m : lab.rows[QStringLiteral("maval")])
        if (m[lab.column(QStringLiteral("maval"), QStringLiteral("GrupoN"))].toInt() == 2)
            m[lab.column(QStringLiteral("maval"), QStringLiteral("GrupoN"))] = 7;
    QTemporaryDir folder;
    lab.write(folder.path());
    TestStore s;
    ImportOptions o;
    o.dryRun = false;
    QCOMPARE(importTables(folder.path(), s.db->store(), o).outcome, ImportReport::Outcome::Imported);
    s.db->refreshAll();
    s.addGroup(QStringLiteral("NOVO GRUPO"));
    s.addAthlete(QStringLiteral("NOVO AVALIADO"));
    QVERIFY(s.db->grupos().lookup(8));
    QCOMPARE(s.db->grupos().lookup(8)->value(QStringLiteral("Temporada")).toString(), QStringLiteral("NOVO GRUPO"));
    QVERIFY(s.db->avaliados().lookup(4));
    QCOMPARE(s.db->avaliados().lookup(4)->value(QStringLiteral("Nome")).toString(), QStringLiteral("NOVO AVALIADO"));
}

// Stored figures come in as stored; the report says which would differ.
void ImportTest::derivedFiguresChecked()
{
    // Two stored figures disagree with a recomputation: column 4 of 102's sequence 3 is set to 6.5
    // here, and 105's maximum speed was set to 8.5 in smallLab.
    LabTables lab = LabTables::smallLab();
    // A split figure stored otherwise as well.
    for (QVariantList& v : lab.rows[QStringLiteral("saval")])
        if (v[0].toInt() == 102 && v[1].toInt() == 3)
            v[4] = 6.5;
    QTemporaryDir folder;
    lab.write(folder.path());
    TestStore s;
    const ImportReport r = importTables(folder.path(), s.db->store(), {});
    // All five evaluations are checked. saval checks 16 rows, the 19 minus the reaction rows of
    // 101, 103 and 105.
    QCOMPARE(r.table(QStringLiteral("maval"))->checked, 5);
    QCOMPARE(r.table(QStringLiteral("maval"))->differing, 1);
    QCOMPARE(r.table(QStringLiteral("saval"))->checked, 16);
    QCOMPARE(r.table(QStringLiteral("saval"))->differing, 1);
    QCOMPARE(r.checks.size(), 2);
    QCOMPARE(r.checks[0].evaluation, 102);
    QCOMPARE(r.checks[0].differences.size(), 1);
    QCOMPARE(r.checks[0].differences[0].field, QStringLiteral("Ms"));
    QCOMPARE(r.checks[0].differences[0].sequence, 3);
    QCOMPARE(r.checks[0].differences[0].stored, 6.5);
    QCOMPARE(r.checks[1].evaluation, 105);
    QCOMPARE(r.checks[1].differences.size(), 1);
    QCOMPARE(r.checks[1].differences[0].field, QStringLiteral("Velocidademaxima"));
    QCOMPARE(r.checks[1].differences[0].stored, 8.5);
    // Evaluation 105's recomputed maximum speed: 60 m over 7450 ms, that is 60 / 7450 * 1000 ≈
    // 8.0537.
    QCOMPARE(r.checks[1].differences[0].recomputed, 60.0 / 7450 * 1000);
    QVERIFY(r.toText().contains(QStringLiteral("Avaliação 105: Velocidademaxima gravado 8,5, recalculado 8,053691275")));
}

// A cancel while the rows are written leaves the store as it was.
void ImportTest::cancelHalfWay()
{
    // 1500 generated evaluations make the write long enough to cancel part of the way through.
    LabTables lab = LabTables::smallLab();
    lab.rows[QStringLiteral("maval")].clear();
    lab.rows[QStringLiteral("saval")].clear();
    for (int e = 1; e <= 1500; ++e)
        lab.addEvaluation(1000 + e, 1 + e % 3, 1 + e % 2, 2, 3, 150 + e % 50, {{10, 1900 + e % 40}, {10, 1100}, {10, 1000}});
    QTemporaryDir folder;
    lab.write(folder.path());
    TestStore s;
    s.addEvaluation(5, 1, 0, {{10, 2000}});
    const QString before = storeSnapshot(s.db->store());
    ImportOptions o;
    o.dryRun = false;
    qint64 cancelledAt = 0, totalAt = 0;
    // Rows read: 6 protocols, 2 groups, 3 athletes, 1500 evaluations and 1500 * 4 = 6000 splits.
    const qint64 read = 6 + 2 + 3 + 1500 + 6000;
    const ImportReport r = importTables(folder.path(), s.db->store(), o, [&](qint64 done, qint64 total) {
        // Once the rows are read the total grows by the rows to write;
        // three quarters in, the splits are being written.
        if (total > read && done >= total * 3 / 4 && !cancelledAt) {
            cancelledAt = done;
            totalAt = total;
            // Returning false from the progress callback asks the import to cancel; this happens
            // only once.
            return false;
        }
        return true;
    });
    QCOMPARE(r.outcome, ImportReport::Outcome::Cancelled);
    // The cancel must come strictly before the last row, so rows had already been written when it
    // happened.
    QVERIFY(cancelledAt > 0 && cancelledAt < totalAt);
    QCOMPARE(storeSnapshot(s.db->store()), before);
    // The store takes a new write at once: nothing is left locked.
    s.addEvaluation(6, 1, 0, {{10, 2000}});
}

void ImportTest::dryRunWritesNothing()
{
    QTemporaryDir folder;
    LabTables::smallLab().write(folder.path());
    TestStore s;
    const QString before = storeSnapshot(s.db->store());
    // Default options make a dry run: the counts are reported but nothing is stored.
    const ImportReport r = importTables(folder.path(), s.db->store(), {});
    QCOMPARE(r.outcome, ImportReport::Outcome::Simulated);
    QCOMPARE(importedCounts(r), (QList<int>{6, 2, 3, 5, 19}));
    QCOMPARE(storeSnapshot(s.db->store()), before);
    // The report's JSON carries the counts by table.
    const QJsonObject j = r.toJson();
    QCOMPARE(j.value(QStringLiteral("resultado")).toString(), QStringLiteral("simulacao"));
    // Entry 4 of "tabelas" is saval, with its 19 rows.
    QCOMPARE(j.value(QStringLiteral("tabelas")).toArray().at(4).toObject().value(QStringLiteral("importadas")).toInt(), 19);
}

QObject* makeImportTest() { return new ImportTest; }

#include "tst_import.moc"
