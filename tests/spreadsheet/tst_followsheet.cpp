// The spreadsheet's figures are those of the store now, whatever another
// program committed under the open window, and each is compared with what a
// program opened afterwards shows: "<", ">", "&Médias", a criterion and
// "&Todos", below and above the row cache's size, with the columns read
// ahead or held. The window follows another program's commits by itself.
// An action on an evaluation another program deleted, or deleted and
// recorded again under its number, while a question was open stops and
// names it; nothing of the new evaluation is touched.
#include "ModalDriver.h"
#include "SheetFixture.h"
#include "StoreWriter.h"
#include "catalogues/EvaluationEditor.h"
#include "catalogues/SearchState.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriteriaList.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Change is what another program commits, Action what the user then does, and Columns the state of
// the column reading when the change comes.
enum class Change { DeleteOne, DeleteRange, InsertHighest, UpdateOut, UpdateIn };
enum class Action { Lowest, Highest, Averages, Criterion, All };
enum class Columns { RowCache, ReadAhead, Held };

// Writes count rows in one transaction; for n=3, Velocidademaxima is 5 + 111/100 = 6.11,
// Velocidademinima 4.3, and fadiga is NULL because 3 divides n (otherwise 20 + n%9).
void fill(Store& store, int count)
{
    Transaction tx(store);
    QSqlQuery q(store.db());
    QVERIFY(q.prepare("INSERT INTO maval (Avaliacao, AvaliadoNome, Velocidademaxima, Velocidademinima, "
                      "Velocidademedia, Aceleracaomaxima, fadiga) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int n = 1; n <= count; ++n) {
        q.addBindValue(n);
        q.addBindValue(QString("ATLETA %1").arg(n % 17));
        q.addBindValue(5.0 + (n * 37 % 400) / 100.0);
        q.addBindValue(4.0 + (n % 11) / 10.0);
        q.addBindValue(4.5 + (n % 13) / 10.0);
        q.addBindValue(n % 5 * 0.25);
        q.addBindValue(n % 3 ? QVariant(20 + n % 9) : QVariant(QMetaType::fromType<double>()));
        QVERIFY(q.exec());
    }
    tx.commit();
}

// Acts as another program through its own EvaluationTables. For 60 rows, DeleteOne deletes the
// lowest key from 30 up with speed at least 7, DeleteRange deletes keys 30 to 36, and
// InsertHighest adds key 61 at 12.5; UpdateOut drops even keys at or above 7 to 3.0, UpdateIn
// lifts keys divisible by 3 below 7 to 8.25.
void change(const QString& home, Change c, int count)
{
    EvaluationTables other(home);
    QSqlQuery q(other.maval().store().db());
    switch (c) {
    case Change::DeleteOne:
        QVERIFY(q.exec(QString("DELETE FROM maval WHERE Avaliacao = (SELECT min(Avaliacao) FROM maval "
                               "WHERE Avaliacao >= %1 AND Velocidademaxima >= 7)").arg(count / 2)));
        break;
    case Change::DeleteRange:
        QVERIFY(q.exec(QString("DELETE FROM maval WHERE Avaliacao BETWEEN %1 AND %2").arg(count / 2).arg(count * 3 / 5)));
        break;
    case Change::InsertHighest:
        QVERIFY(q.exec(QString("INSERT INTO maval (Avaliacao, Velocidademaxima, Velocidademinima, fadiga) "
                               "VALUES (%1, 12.5, 1.25, 80)").arg(count + 1)));
        break;
    case Change::UpdateOut:
        QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 3.0 WHERE Velocidademaxima >= 7 AND Avaliacao % 2 = 0"));
        break;
    case Change::UpdateIn:
        QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 8.25 WHERE Velocidademaxima < 7 AND Avaliacao % 3 = 0"));
        break;
    }
}

// One spreadsheet over its own tables, as plix opens it.
struct Sheet {
    EvaluationTables db;
    CriteriaList criteria;
    SearchState search;
    QString shown;
    std::unique_ptr<TForm5> form;

    // With criterion, Velocidademaxima at least 7 is set before the form is built; showText keeps
    // the text in shown instead of showing a box.
    explicit Sheet(const QString& home, bool criterion) : db(home)
    {
        if (criterion)
            criteria.set("Velocidademaxima", int(CriterionOp::AtLeast), "7");
        TForm5::Services s;
        s.captureActive = [] { return false; };
        s.showText = [this](const QString& text, QWidget*) { shown = text; };
        form = std::make_unique<TForm5>(db, criteria, search, s);
        form->show();
    }
    Table& maval() { return db.maval(); }
    int current() { return maval().fieldByName("Avaliacao").asInteger(); }
    // What the user reads off the window after the action.
    QString act(Action a)
    {
        // The speed column's index among the form's evaluation columns, used to select it before
        // '<' or '>'.
        const int speed = int(TForm5::evaluationColumns().indexOf("Velocidademaxima"));
        switch (a) {
        // Selects the speed column, presses '<' or '>', and reports the number of the evaluation
        // that became current.
        case Action::Lowest:
        case Action::Highest:
            form->criteriaGrid()->selectColumn(speed);
            QTest::keyClick(form->DBGrid1, a == Action::Highest ? '>' : '<');
            return QString::number(current());
        // shown is cleared first, so an action that shows nothing gives an empty text.
        case Action::Averages:
            shown.clear();
            form->ToolButton3->click();
            return shown;
        case Action::Criterion:
            // Adds Velocidademinima at most 4,5 on top of any other entry and reports the filtered
            // count after the refresh.
            criteria.set("Velocidademinima", int(CriterionOp::AtMost), "4,5");
            maval().refresh();
            return QString::number(maval().recordCount());
        // Reports the row count after BitBtn2's click.
        case Action::All:
            form->BitBtn2->click();
            return QString::number(maval().recordCount());
        }
        return {};
    }
};

} // namespace

class FollowSheetTest : public QObject {
    Q_OBJECT
private slots:
    void figuresFollowAnotherProgram_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("action");
        const QList<QPair<const char*, Change>> changes{{"delete", Change::DeleteOne},
                                                        {"delete range", Change::DeleteRange},
                                                        {"insert", Change::InsertHighest},
                                                        {"update out", Change::UpdateOut},
                                                        {"update in", Change::UpdateIn}};
        const QList<QPair<const char*, Action>> actions{{"<", Action::Lowest},
                                                        {">", Action::Highest},
                                                        {"Medias", Action::Averages},
                                                        {"criterion", Action::Criterion},
                                                        {"Todos", Action::All}};
        const QList<std::tuple<const char*, int, Columns>> sizes{{"60 rows", 60, Columns::RowCache},
                                                                 {"5000 rows read ahead", 5000, Columns::ReadAhead},
                                                                 {"5000 rows held", 5000, Columns::Held}};
        // Three sizes × five changes × five actions give 75 rows.
        for (const auto& [sname, rows, cols] : sizes)
            for (const auto& [cname, c] : changes)
                for (const auto& [aname, a] : actions)
                    QTest::addRow("%s, %s, %s", sname, cname, aname) << rows << int(cols) << int(c) << int(a);
    }
    void figuresFollowAnotherProgram()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, what);
        QFETCH(int, action);
        TestHome home;
        {
            EvaluationTables setup(home.path());
            fill(setup.maval().store(), rows);
        }
        // The speed criterion is set for every action except Criterion, which adds its own
        // criterion instead.
        const bool criterion = Action(action) != Action::Criterion;
        Sheet sheet(home.path(), criterion);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.form.get()));
        // Held waits until the columns are no longer read ahead and runs one '>' action; otherwise
        // events run once so the reading is under way when the change comes.
        if (Columns(columns) == Columns::Held) {
            QTRY_VERIFY(!sheet.maval().readingColumnsAhead());
            sheet.act(Action::Highest);
        } else {
            QCoreApplication::processEvents(); // the columns are being read now
        }
        // The change is committed right after, and the action runs before the window can have seen
        // it.
        change(home.path(), Change(what), rows);
        // The action at once, before the window's watch has looked.
        const QString got = sheet.act(Action(action));

        // A sheet opened after the change is the reference: the answer and the row count of the
        // older sheet must match it.
        Sheet fresh(home.path(), criterion); // a program opened now
        QCOMPARE(got, fresh.act(Action(action)));
        QCOMPARE(sheet.maval().recordCount(), fresh.maval().recordCount());
    }

    // Another station's test shows without a key pressed; the current
    // evaluation stays the one the user was on.
    void theWindowShowsAnotherProgramsTest()
    {
        TestHome home;
        {
            EvaluationTables setup(home.path());
            fill(setup.maval().store(), 40);
        }
        Sheet sheet(home.path(), false);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.form.get()));
        QVERIFY(sheet.maval().findKey(25));
        QVERIFY(runStoreWriter(home.path(), {"evaluation", "41", "3"}));
        // The grid grows to 41 rows with no key pressed; evaluation 25 stays current at zero-based
        // row 24, and after evaluation 3 is deleted it sits at row 23.
        QTRY_COMPARE(sheet.form->DBGrid1->model().rowCount(), 41);
        QCOMPARE(sheet.current(), 25);
        QCOMPARE(sheet.form->DBGrid1->indicatedRow(), 24);
        QVERIFY(runStoreWriter(home.path(), {"delete", "maval", "3"}));
        QTRY_COMPARE(sheet.form->DBGrid1->model().rowCount(), 40);
        QCOMPARE(sheet.current(), 25);
        QCOMPARE(sheet.form->DBGrid1->indicatedRow(), 23);
    }

    // {deleted, deleted and recorded again} × {"&Excluir", the editor, a
    // split's metres}, each while its question or window is open and the
    // window's own loop runs.
    void anActionOnARowReplacedMeanwhile_data()
    {
        // Action 0 is the delete button, 1 the editor opened by Return on the evaluation grid, 2
        // the split-metres question on the split grid; text is the message that must be shown.
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("deleted, Excluir") << false << 0 << "A avaliação 30 já tinha sido excluída por outro programa.";
        QTest::newRow("replaced, Excluir") << true << 0
                                           << "A avaliação 30 foi substituída por outro programa; nada foi excluído.";
        QTest::newRow("deleted, editor") << false << 1
                                         << "A avaliação 30 foi excluída por outro programa; a alteração não foi gravada.";
        QTest::newRow("replaced, editor")
            << true << 1 << "A avaliação 30 foi substituída por outro programa; a alteração não foi gravada.";
        QTest::newRow("deleted, split") << false << 2
                                        << "A avaliação 30 foi excluída por outro programa; a alteração não foi gravada.";
        QTest::newRow("replaced, split")
            << true << 2 << "A avaliação 30 foi substituída por outro programa; a alteração não foi gravada.";
    }
    void anActionOnARowReplacedMeanwhile()
    {
        QFETCH(bool, replaced);
        QFETCH(int, action);
        QFETCH(QString, text);
        SheetFixture fx;
        fx.addAthlete(3, "ANA", QDate(2000, 1, 1));
        fx.addAthlete(4, "BEATRIZ", QDate(2001, 1, 1));
        // Forty evaluations of athlete 3 with two splits each; evaluation 30's second split is
        // stored with 0 metres.
        for (int n = 1; n <= 40; ++n)
            fx.addEvaluation(n, {{"AvaliadoN", 3}, {"AvaliadoNome", "ANA"}}, {{10, 1800 + n}, {n == 30 ? 0 : 10, 1500}}, 2, 0);
        CriteriaList criteria;
        SearchState search;
        TForm5::Services s;
        s.captureActive = [] { return false; };
        s.showText = [](const QString&, QWidget*) {};
        TForm5 form(*fx.db, criteria, search, s);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Table& maval = fx.db->maval();
        QVERIFY(maval.findKey(30));
        // The other program, while the question is open; the window's loop
        // runs until it shows what the store holds.
        // The other program, while the question is open. In browse the
        // window's watch runs inside that question's loop until the window
        // shows what the store holds; the answer then comes.
        bool followed = false;
        // Deletes evaluation 30 through another process, and when replaced records it again with
        // AvaliadoN 4; only in browse does it wait until the table shows the change, and followed
        // records whether it did.
        auto otherProgram = [&] {
            QVERIFY(runStoreWriter(fx.home.path(), {"delete", "maval", "30"}));
            if (replaced)
                QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "30", "4"}));
            if (maval.state() != DataState::Browse)
                return;
            followed = QTest::qWaitFor([&] {
                return replaced ? maval.currentKey() == QVariantList{30} && maval.fieldByName("AvaliadoN").asInteger() == 4
                                : maval.currentKey() != QVariantList{30};
            });
        };
        if (action == 0) {
            // The confirmation question runs the other program and answers Yes; every other dialog
            // gets Ok.
            fx.dialogs.fallback = [&](const DialogCall& c) -> QVariant {
                if (c.text == "Deseja excluir?") {
                    otherProgram();
                    return int(Yes);
                }
                return int(Ok);
            };
            form.Excluir->click();
        } else if (action == 1) {
            // The editor is open when the other program runs, and Confirmar is clicked afterwards;
            // the table is not in browse then, so followed stays false.
            onModal([&](QDialog* d) {
                auto* editor = qobject_cast<TForm8*>(d);
                QVERIFY(editor);
                otherProgram();
                for (QPushButton* b : editor->findChildren<QPushButton*>())
                    if (b->text() == "Confirmar")
                        b->click();
            }, &form);
            QTest::keyClick(form.DBGrid1, Qt::Key_Return);
        } else {
            // Split 2 of evaluation 30 becomes current; the metres question runs the other program
            // and answers 10.
            QVERIFY(fx.db->saval().findKey(QVariantList{30, 2}));
            fx.dialogs.fallback = [&](const DialogCall& c) -> QVariant {
                if (c.text == "Digite a metragem desta parcial") {
                    otherProgram();
                    return QString("10");
                }
                return int(Ok);
            };
            QTest::keyClick(form.DBGrid3, Qt::Key_Return);
        }
        // followed is true for the delete and split cases, where the table stayed in browse while
        // the question was open.
        QCOMPARE(followed, action != 1);
        // On failure, every text shown is listed, joined by " | ".
        QVERIFY2(fx.dialogs.texts().contains(text), qPrintable(fx.dialogs.texts().join(" | ")));
        // The new evaluation and its splits are whole; the window shows it.
        QCOMPARE(fx.storedRows("maval", "Avaliacao=30"), replaced ? 1 : 0);
        QCOMPARE(fx.storedRows("saval", "Avaliacao=30"), replaced ? 3 : 0);
        // The new evaluation keeps athlete 4 and its three splits of 10 metres, and the window
        // comes back to evaluation 30.
        if (replaced) {
            QCOMPARE(fx.storedRows("maval", "Avaliacao=30 AND AvaliadoN=4"), 1);
            QCOMPARE(fx.storedRows("saval", "Avaliacao=30 AND Metros=10"), 3);
            QTRY_COMPARE(maval.fieldByName("Avaliacao").asInteger(), 30);
            QCOMPARE(maval.fieldByName("AvaliadoN").asInteger(), 4);
        }
        // Whatever the action, the table ends in browse.
        QCOMPARE(maval.state(), DataState::Browse);
    }
};

// Runs only FollowSheetTest, with the watchdog started at 900000.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    startWatchdog(900000);
    FollowSheetTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_followsheet.moc"
