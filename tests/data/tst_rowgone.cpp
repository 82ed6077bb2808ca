// A write whose row another program deleted is found out and named, the
// row leaves the visible rows, and an edit writes only what it changed.
#include "DataFixture.h"
#include "StoreWriter.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Says where the deletion by another program is met: when an edit starts, when an edit already
// under way is posted, or when the row is deleted.
enum class Op { EditBegins, Post, Delete };

// Each table gets three rows, and the key under test (2, 105 or 122) has a neighbour on both
// sides, so the current row has somewhere to move once that row is gone.
struct GoneFixture : DataFixture {
    GoneFixture()
    {
        addGroup("G1");
        addGroup("G2");
        addGroup("G3");
        addAthlete(1, "ANA", QDate(2000, 1, 1));
        addAthlete(2, "BIA", QDate(2001, 1, 1));
        addAthlete(3, "CAIO", QDate(2002, 1, 1));
        addProtocol(121, "UM");
        addProtocol(122, "DOIS");
        addProtocol(123, "TRES");
        for (int n : {104, 105, 106})
            addEvaluation(n, 2, 0, {{10, 1800}, {10, 1500}});
    }
    // Any name other than the three checked here, "grupos" included, gives the groups table.
    Table& table(const QString& name)
    {
        if (name == "maval")
            return db->maval();
        if (name == "avaliados")
            return db->avaliados();
        if (name == "protocolos")
            return db->protocolos();
        return db->grupos();
    }
};

// Gives the text field that the Post case changes in each table; the groups table uses Temporada.
QString textField(const QString& table)
{
    if (table == "maval")
        return "Observacoes";
    if (table == "avaliados")
        return "Nome";
    if (table == "protocolos")
        return "Descricao";
    return "Temporada";
}

} // namespace

class RowGoneTest : public QObject {
    Q_OBJECT
private slots:
    void aDeletedRowIsNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("message");
        // %1 names the row and %2 is the participle agreeing with it: the edit and post cases get
        // the first message, the delete case the second.
        const QString write = "%1 foi %2 por outro programa; a alteração não foi gravada.";
        const QString del = "%1 já tinha sido %2 por outro programa.";
        const struct {
            const char* table;
            int key;
            const char* name;
            bool feminine;
        } rows[] = {
            {"maval", 105, "A avaliação 105", true},
            {"avaliados", 2, "O avaliado 2", false},
            {"grupos", 2, "O grupo 2", false},
            {"protocolos", 122, "O protocolo 122", false},
        };
        for (const auto& r : rows) {
            const QString part = r.feminine ? "excluída" : "excluído";
            // Three cases for each table, twelve in all.
            QTest::addRow("%s edit begins", r.table) << r.table << r.key << int(Op::EditBegins)
                                                     << write.arg(r.name, part);
            QTest::addRow("%s post", r.table) << r.table << r.key << int(Op::Post) << write.arg(r.name, part);
            QTest::addRow("%s delete", r.table) << r.table << r.key << int(Op::Delete) << del.arg(r.name, part);
        }
    }

    void aDeletedRowIsNamed()
    {
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(int, op);
        QFETCH(QString, message);
        GoneFixture fx;
        Table& t = fx.table(table);
        DBGrid grid(t);
        QVERIFY(t.findKey(key));
        // The count is taken before the other program deletes, so every check below expects
        // exactly one row fewer.
        const int rows = t.recordCount();
        // For Post the edit has to begin while the row still exists, so the loss is met at post
        // rather than at edit.
        if (Op(op) == Op::Post)
            t.edit();
        QVERIFY(runStoreWriter(fx.home.path(), {"delete", table, QString::number(key)}));
        QString thrown;
        try {
            switch (Op(op)) {
            case Op::EditBegins:
                t.edit();
                break;
            case Op::Post:
                t.fieldByName(textField(table)).setAsString("NOVO");
                t.post();
                break;
            case Op::Delete:
                t.deleteRecord();
                break;
            }
        } catch (const RowGoneError& e) {
            thrown = e.userText();
        }
        QCOMPARE(thrown, message);
        // After the error the table is back in browse, the row has left both the table and the
        // grid, the current row is another key, and the grid's indicator follows it.
        QCOMPARE(t.state(), DataState::Browse);
        QCOMPARE(t.recordCount(), rows - 1);
        QCOMPARE(grid.model().rowCount(), rows - 1);
        QVERIFY(t.currentKey().value(0).toInt() != key);
        QCOMPARE(grid.indicatedRow(), t.recNo());
        // Nothing came back: the row stays deleted.
        QVERIFY(!t.lookup(key));
    }

    // Another program changed a field between the start of this edit and
    // its post: that field keeps the other program's value.
    void anEditWritesOnlyWhatItChanged()
    {
        GoneFixture fx;
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(105));
        m.edit();
        // Only fadiga is changed by this edit; Observacoes is then set by the other program before
        // the post.
        m.fieldByName("fadiga").setValue(12.5);
        QVERIFY(runStoreWriter(fx.home.path(), {"set", "maval", "105", "Observacoes", "DO OUTRO"}));
        m.post();
        const auto stored = m.lookup(105);
        QVERIFY(stored);
        QCOMPARE(stored->asFloat("fadiga"), 12.5);
        QCOMPARE(stored->asString("Observacoes"), QString("DO OUTRO"));
        // The row shown is the row stored.
        QCOMPARE(m.fieldByName("Observacoes").asString(), QString("DO OUTRO"));
    }

    void requireStoredFindsTheRowGone()
    {
        GoneFixture fx;
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(105));
        // Passes while the row is stored. Once it is deleted elsewhere the same call throws, and
        // the row leaves the table: 3 evaluations become 2.
        m.requireStored();
        QVERIFY(runStoreWriter(fx.home.path(), {"delete", "maval", "105"}));
        QVERIFY_THROWS_EXCEPTION(RowGoneError, m.requireStored());
        QCOMPARE(m.recordCount(), 2);
    }
};

QObject* makeRowGoneTest() { return new RowGoneTest; }
#include "tst_rowgone.moc"
