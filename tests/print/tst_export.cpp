// The evaluation export read in blocks: the same bytes as a walk over the
// tables row by row, over several blocks and odd values; progress told and
// an export given up leaving no file (an earlier one untouched).
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/Store.h"
#include "data/Table.h"
#include "data/DatasetError.h"
#include "data/FieldValue.h"
#include "data/StoreRowWriter.h"
#include "data/StoredValue.h"
#include "data/WorkTable.h"
#include "print/PrintFields.h"
#include "print/DataExport.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include <QApplication>
#include <optional>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Evaluations 1..n, odd ones with every kind of awkward value, every third
// without splits.
void fillVaried(Store& store, int n)
{
    Transaction tx(store);
    for (int e = 1; e <= n; ++e) {
        QVariantMap fields{{"AvaliadoNome", QStringLiteral("JOÃO Nº %1").arg(e)}, {"Data", QStringLiteral("2024-03-05")}};
        if (e % 2) {
            fields["Observacoes"] = QStringLiteral("linha um\r\nlinha\tdois €");
            fields["Velocidademaxima"] = 7.0 + e / 1000.0;
            fields["Tempototal"] = 61234 + e;
            fields["Avaliadopesokg"] = 70.125;
        }
        QList<QVariantList> splits;
        if (e % 3)
            for (int s = 0; s <= e % 7; ++s)
                splits << QVariantList{s, 10, 1000 + s, 10.0 / (1 + s), 36.0 / (1 + s), 0.333333, 10 * s, 1000 * s,
                                       5.55, 19.98, -0.125};
        addEvaluation(store, e, fields, splits);
    }
    tx.commit();
}

// The export as a walk over the tables writes it: each evaluation made
// current, its splits read through the detail table.
QByteArray walkedExport(Table& maval, Table& saval, const QList<int>& rows)
{
    QByteArray out;
    for (int row : rows) {
        maval.moveTo(row);
        out += exportLine(exportHeading(maval));
        out += exportLine(exportValues(maval));
        out += exportLine(exportHeading(saval));
        for (int s = 0; s < saval.recordCount(); ++s) {
            QStringList values;
            for (int f = 0; f < saval.fieldCount(); ++f)
                values << saval.displayTextAt(s, f);
            out += exportLine(values);
        }
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Values another program (or an older version) may have left in the
// store, each in an evaluation of its own (1, 2, ...); returns how many.
int storeOddValues(TD& td)
{
    struct Odd {
        const char* table;
        const char* field;
        const char* value; // SQL
    };
    const Odd odd[] = {
        {"maval", "Avaliadopesokg", "-0.0"},
        {"maval", "Avaliadopesokg", "2.675"},
        {"maval", "Avaliadopesokg", "-0.004"},
        {"maval", "Avaliadopesokg", "1e18"},
        {"maval", "Avaliadopesokg", "999999999999999999.0"},
        {"maval", "Avaliadopesokg", "123456789.125"},
        {"maval", "Avaliadopesokg", "1e-7"},
        {"maval", "Avaliadopesokg", "9e999"},
        {"maval", "Avaliadopesokg", "-9e999"},
        {"maval", "Avaliadopesokg", "'texto'"},
        {"maval", "Avaliadopesokg", "X'00FF'"},
        {"maval", "Velocidademaxima", "0.005"},
        {"maval", "Velocidademaxima", "99.995"},
        {"maval", "Qtdcorridas", "3.5"},
        {"maval", "Qtdcorridas", "-7"},
        {"maval", "Qtdcorridas", "5000000000"},
        {"maval", "Npontos", "'doze'"},
        {"maval", "Npontos", "-2147483648"},
        {"maval", "Tempototal", "-61234"},
        {"maval", "Tempototal", "'x'"},
        {"maval", "Data", "'2024-02-30'"},
        {"maval", "Data", "20240305"},
        {"maval", "AvaliadoNascimento", "'2004-03-05T10:00:00'"},
        {"maval", "AvaliadoNascimento", "'0005-03-05'"},
        {"maval", "AvaliadoNascimento", "'0000-03-05'"},
        {"maval", "AvaliadoNascimento", "'2024-13-01'"},
        {"maval", "AvaliadoNascimento", "'2024-00-10'"},
        {"maval", "AvaliadoNascimento", "'2023-02-29'"},
        {"maval", "AvaliadoNascimento", "'2024-02-29'"},
        {"maval", "AvaliadoNascimento", "'+024-03-05'"},
        {"maval", "AvaliadoNascimento", "' 024-03-05'"},
        {"maval", "AvaliadoNascimento", "'2024/03/05'"},
        {"maval", "AvaliadoNascimento", "'2024-03-051'"},
        {"maval", "AvaliadoNascimento", "'2024-03-5'"},
        {"maval", "AvaliadoNome", "CAST(X'C3' AS TEXT)"},
        {"maval", "AvaliadoNome", "CAST(X'4AC3A36FEDA080' AS TEXT)"},
        {"maval", "AvaliadoNome", "CAST(X'41C0AFE080AF42' AS TEXT)"},
        {"maval", "AvaliadoNome", "CAST(X'F4908080' AS TEXT)"},
        {"maval", "AvaliadoNome", "'ANA ' || char(128512) || ' € ' || char(129) || ' Ω'"},
        {"maval", "AvaliadoNome", "'A' || char(0) || 'B'"},
        {"maval", "AvaliadoNome", "'tab' || char(9) || 'cr' || char(13) || 'lf' || char(10) || 'fim'"},
        {"maval", "AvaliadoNome", "42"},
        {"maval", "AvaliadoNome", "X'414243'"},
        {"maval", "AvaliadoNome", "''"},
        {"maval", "Observacoes", "'linha' || char(13) || char(10) || 'outra' || char(10) || char(13)"},
        {"saval", "Sequencia", "-3"},
        {"saval", "Metros", "NULL"},
        {"saval", "Milisegundos", "2147483647"},
        {"saval", "Ms", "7.5"},
        {"saval", "Ms", "0.05"},
        {"saval", "Ms", "-0.05"},
        {"saval", "Msacm", "7.5"},
        {"saval", "Msacm", "1.0/3"},
        {"saval", "Msacm", "2.0/3*1e15"},
        {"saval", "Msacm", "-1.5e-7"},
        {"saval", "Kmhacm", "1e15"},
        {"saval", "Aceleracaoacm", "'z'"},
        {"saval", "Metrosacm", "12.25"},
    };
    {
        // On a server each statement stands alone: a typed column there
        // refuses what SQLite keeps (text in a number, infinities), and
        // then nothing odd is stored in that evaluation.
        std::optional<Transaction> tx;
        if (!serverRun())
            tx.emplace(td.store());
        int e = 0;
        for (const Odd& o : odd) {
            ++e;
            addEvaluation(td.store(), e, {{"AvaliadoNome", QStringLiteral("JOÃO %1").arg(e)}, {"Data", "2024-03-05"}},
                          {{0, 0, 180}, {1, 10, 1500, 6.666666666666667, 24.0, 4.444444444444445, 10, 1500,
                            6.666666666666667, 24.0, 4.444444444444445}});
            QSqlQuery q(td.store().db());
            // A split's value goes to split 1.
            const bool stored = q.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE Avaliacao = %4%5")
                                           .arg(o.table, o.field, o.value)
                                           .arg(e)
                                           .arg(QLatin1String(o.table) == "saval" ? " AND Sequencia = 1" : ""));
            if (!stored && !serverRun()) {
                qWarning("odd value not stored: %s", o.value);
                return 0;
            }
        }
        if (tx)
            tx->commit();
    }
    td.maval().refresh();
    return int(std::size(odd));
}

// Every row of s2 in its order, each value as the engine quotes it (type
// and bytes).
QStringList quotedRows(Store& store, const QStringList& cols)
{
    QStringList quoted;
    for (const QString& c : cols)
        quoted << QStringLiteral("quote(%1)").arg(c);
    QSqlQuery q(store.db());
    if (!q.exec(QStringLiteral("SELECT %1 FROM s2 ORDER BY rowid").arg(quoted.join(QStringLiteral(" || '|' || ")))))
        return {QStringLiteral("query failed")};
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The list table's rows as each field of it takes maval's values read
// through the table (Field::setValue's conversion), one text per row with
// every stored value quoted by the engine; nullopt when a value is refused.
std::optional<QStringList> convertedRows(Table& maval, const QList<int>& rows, const QString& file)
{
    WorkTable expected(file, printfields::s2());
    expected.rebuild();
    Table& t = expected.table();
    QStringList cols;
    for (int i = 0; i < t.fieldCount(); ++i)
        cols << t.field(i).fieldName();
    {
        Transaction tx(expected.store());
        StoreRowWriter insert(expected.store(), t.tableName(), cols);
        for (int r : rows) {
            const Record m = maval.recordAt(r);
            QVariantList row;
            for (int i = 0; i < t.fieldCount(); ++i) {
                QVariant v;
                if (!coerce(t.field(i).def(), m.at(i), v))
                    return std::nullopt;
                row << toStoredValue(t.field(i).def(), v);
            }
            insert.insert(row);
        }
        tx.commit();
    }
    return quotedRows(expected.store(), cols);
}

} // namespace

class ExportTests : public QObject {
    Q_OBJECT
private slots:
    void blocksWriteWhatTheWalkWrites()
    {
        TestHome home;
        TD td(home.path());
        fillVaried(td.store(), 700);
        td.maval().refresh();
        // Every row but a few, across block boundaries; and a single row.
        QList<int> rows;
        for (int r = 0; r < td.maval().recordCount(); ++r)
            if (r % 97 != 5)
                rows << r;
        for (const QList<int>& selection : {rows, QList<int>{255}}) {
            const QString path = home.file("dados.sdf");
            int calls = 0, last = -1;
            {
                ExportFile f(path);
                QVERIFY(writeEvaluationExport(f, td.maval(), td.saval(), selection, [&](int done, int total) {
                    ++calls;
                    last = done;
                    return total == selection.size();
                }));
                f.commit();
            }
            QCOMPARE(last, int(selection.size()));
            QCOMPARE(calls, 1 + int((selection.size() + 255) / 256));
            QCOMPARE(td.maval().recNo(), selection.last());
            const QByteArray expected = walkedExport(td.maval(), td.saval(), selection);
            QCOMPARE(fileBytes(path).size(), expected.size());
            QVERIFY(fileBytes(path) == expected);
        }
    }

    // Values another program (or an older version) may have left in the
    // store, each in an evaluation of its own: the lines written straight
    // from the stored values are the bytes the walk writes.
    void oddStoredValuesWriteWhatTheWalkWrites()
    {
        TestHome home;
        TD td(home.path());
        const int odd = storeOddValues(td);
        QList<int> rows;
        td.maval().refresh();
        for (int r = 0; r < td.maval().recordCount(); ++r)
            rows << r;
        QCOMPARE(rows.size(), odd);
        const QString path = home.file("dados.sdf");
        {
            ExportFile f(path);
            QVERIFY(writeEvaluationExport(f, td.maval(), td.saval(), rows));
            f.commit();
        }
        const QByteArray written = fileBytes(path);
        const QByteArray expected = walkedExport(td.maval(), td.saval(), rows);
        // Line by line first, so a difference names its value.
        const QList<QByteArray> got = written.split('\n'), want = expected.split('\n');
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QVERIFY2(got[i] == want[i], (got[i].toPercentEncoding(" \t") + " <> " + want[i].toPercentEncoding(" \t")).constData());
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // S2 holds each of maval's values as its field takes it, whether the
    // value was copied as stored or converted: the rows the table's own
    // conversion gives, value by value. A value no field takes (an
    // infinite number) refuses the list, as before.
    void listTableTakesTheValuesAsTheFieldsDo()
    {
        TestHome home;
        TD td(home.path());
        const int odd = storeOddValues(td);
        QVERIFY(odd > 0);
        QList<int> taken, refused;
        for (int r = 0; r < td.maval().recordCount(); ++r)
            (convertedRows(td.maval(), {r}, home.file("UM.DB")) ? taken : refused) << r;
        QVERIFY(!taken.isEmpty());
        if (!serverRun())
            QVERIFY(!refused.isEmpty());
        const auto expected = convertedRows(td.maval(), taken, home.file("ESPERADO.DB"));
        QVERIFY(expected);
        td.fillListTable(taken);
        QStringList cols;
        for (int i = 0; i < td.s2().table().fieldCount(); ++i)
            cols << td.s2().table().field(i).fieldName();
        const QStringList got = quotedRows(td.s2().store(), cols);
        QCOMPARE(got.size(), expected->size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], expected->at(i));
        for (int r : refused)
            QVERIFY_THROWS_EXCEPTION(DatasetError, td.fillListTable({r}));
    }

    void givenUpInTheWriterNoFile()
    {
        TestHome home;
        TD td(home.path());
        fillVaried(td.store(), 600);
        td.maval().refresh();
        QList<int> rows;
        for (int r = 0; r < td.maval().recordCount(); ++r)
            rows << r;
        const QString path = home.file("dados.sdf");
        {
            ExportFile f(path);
            QVERIFY(!writeEvaluationExport(f, td.maval(), td.saval(), rows, [](int done, int) { return done < 300; }));
        }
        QVERIFY(!QFile::exists(path));
    }

    // "Cancelar" on the window's progress bar: the earlier file of that name
    // stays as it was and no other file is left.
    void cancelledFromTheWindow()
    {
        TestHome home;
        writeStub(home.file("mlq.dll"), 256);
        TD td(home.path());
        fillVaried(td.store(), 1200);
        td.maval().refresh();
        TForm1 form(td);
        form.stubPath = home.file("mlq.dll");
        form.progressDelayMs = 0;
        form.show();
        form.FormCreate();
        QList<Table::Key> keys;
        for (int r = 0; r < td.maval().recordCount(); ++r)
            keys << td.maval().keyAt(r);
        form.grid().selectKeys(keys);
        QCOMPARE(form.grid().selectedRowsInOrder().size(), 1200);
        const QString path = home.file("relatorios/dados.sdf");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("anterior");
        }
        ScriptedDialogs dialogs;
        dialogs.answerText(path);
        bool cancelled = false;
        // The first time the bar lets events through, the user cancels.
        QTimer::singleShot(0, &form, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* bar = qobject_cast<QProgressDialog*>(w)) {
                    bar->cancel();
                    cancelled = true;
                }
        });
        form.Button1Click();
        QVERIFY(cancelled);
        QCOMPARE(dialogs.calls().size(), 1); // only the file question: no error
        QCOMPARE(fileBytes(path), QByteArray("anterior"));
        QCOMPARE(QDir(home.file("relatorios")).entryList(QDir::Files), QStringList{"dados.sdf"});
    }
};

int runExportTests(int argc, char** argv)
{
    ExportTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_export.moc"
