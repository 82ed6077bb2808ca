// The evaluation export read in blocks: the same bytes as a walk over the
// tables row by row, over several blocks and odd values; progress told and
// an export given up leaving no file (an earlier one untouched).
#include "PrintTestSupport.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/Store.h"
#include "data/Table.h"
#include "print/DataExport.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include <QApplication>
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
