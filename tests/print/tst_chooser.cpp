// The column chooser of lists: ticks, order, sort keys and the query text.
#include "print/ColumnChooser.h"
#include "print/PrintFields.h"
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zarnel;

namespace {

// One unticked entry per field of the s2 definition, with its display label and field name; this
// is the input every test gives the chooser.
QList<ListItem> workTableFields()
{
    QList<ListItem> out;
    for (const FieldDef& d : printfields::s2().fields)
        out.append({d.displayLabel(), d.name, false});
    return out;
}

// Toggles the occurrence-th item with that label, counting from 0. The post-decrement passes over
// earlier matches, so occurrence 1 skips the first "Grupo". No match fails the test through QFAIL.
void tick(QListWidget* list, const QString& label, int occurrence = 0)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == label && occurrence-- == 0) {
            list->item(r)->setCheckState(list->item(r)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return;
        }
    QFAIL(qPrintable("no item " + label));
}

// A row of -1 skips making a row current and selected, so the keystroke acts on whatever selection
// the list already has.
void controlKey(QListWidget* list, int row, Qt::Key key)
{
    if (row >= 0) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
    QTest::keyClick(list, key, Qt::ControlModifier);
}

QStringList labels(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

} // namespace

class ChooserTests : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryFieldUnticked();
    void tickingBuildsTheQuery();
    void untickingRebuildsSortKeys();
    void controlArrowsMoveItems();
    void selectAllAndClear();
};

void ChooserTests::opensWithEveryFieldUnticked()
{
    Tsellis t(workTableFields());
    QCOMPARE(t.windowTitle(), QStringLiteral("Seleção de Campos e Classificação para Lista"));
    // There are 34 entries, one per s2 field, and the list follows the definition order.
    QCOMPARE(t.dai()->count(), 34);
    QCOMPARE(t.dai()->item(0)->text(), QStringLiteral("Avaliação"));
    for (const ListItem& i : t.columns())
        QVERIFY(!i.ticked);
    QCOMPARE(t.cla()->count(), 0);
    QVERIFY(t.queryText().isEmpty());
}

void ChooserTests::tickingBuildsTheQuery()
{
    Tsellis t(workTableFields());
    QStringList ran;
    // runQuery is replaced so that each query text the chooser runs is recorded; returning nullptr
    // gives it no model.
    t.runQuery = [&](const QString& q) -> QAbstractItemModel* {
        ran << q;
        return nullptr;
    };
    tick(t.dai(), QStringLiteral("Avaliação"));
    tick(t.dai(), QStringLiteral("Nome"));
    tick(t.dai(), QStringLiteral("T.ms total"));
    // Each column ticked in dai is added to cla in tick order, ready to become a sort key.
    QCOMPARE(labels(t.cla()), (QStringList{"Avaliação", "Nome", "T.ms total"}));
    // Ticking in cla makes Nome a sort key, which adds the ORDER BY.
    tick(t.cla(), QStringLiteral("Nome"));
    QCOMPARE(t.queryText(), QStringLiteral("SELECT Avaliacao,AvaliadoNome,Tempototal from s2 ORDER BY AvaliadoNome"));
    QCOMPARE(ran.last(), t.queryText());
    // The second "Grupo" is a field of its own.
    tick(t.dai(), QStringLiteral("Grupo"), 1);
    // GrupoN lands between AvaliadoNome and Tempototal, so the SELECT follows dai's order, not
    // tick order.
    QVERIFY(t.queryText().startsWith(QStringLiteral("SELECT Avaliacao,AvaliadoNome,GrupoN,Tempototal from s2")));
}

void ChooserTests::untickingRebuildsSortKeys()
{
    Tsellis t(workTableFields());
    tick(t.dai(), QStringLiteral("Avaliação"));
    tick(t.dai(), QStringLiteral("Nome"));
    tick(t.cla(), QStringLiteral("Nome"));
    QVERIFY(t.queryText().endsWith(QStringLiteral("ORDER BY AvaliadoNome")));
    // Removing a column rebuilds cla from the remaining columns, and the rebuilt Nome is not a
    // sort key, so the ORDER BY goes away.
    tick(t.dai(), QStringLiteral("Avaliação")); // untick
    QCOMPARE(labels(t.cla()), QStringList{"Nome"});
    QVERIFY(!t.sortKeys().first().ticked);
    QCOMPARE(t.queryText(), QStringLiteral("SELECT AvaliadoNome from s2"));
    tick(t.dai(), QStringLiteral("Nome")); // nothing left: the query closes
    QVERIFY(t.queryText().isEmpty());
}

void ChooserTests::controlArrowsMoveItems()
{
    Tsellis t(workTableFields());
    tick(t.dai(), QStringLiteral("Avaliação"));
    tick(t.dai(), QStringLiteral("Data"));
    tick(t.cla(), QStringLiteral("Data"));
    tick(t.cla(), QStringLiteral("Avaliação"));
    // The ORDER BY follows cla's order, Avaliacao then Data, not the order in which the sort ticks
    // were set.
    QCOMPARE(t.queryText(), QStringLiteral("SELECT Avaliacao,Data from s2 ORDER BY Avaliacao,Data"));
    controlKey(t.dai(), 1, Qt::Key_Up); // Data before Avaliação, cla unchanged
    QCOMPARE(labels(t.dai()).mid(0, 2), (QStringList{"Data", "Avaliação"}));
    // The current row follows the moved item, and the item keeps its tick.
    QCOMPARE(t.dai()->currentRow(), 0);
    QVERIFY(t.dai()->item(0)->checkState() == Qt::Checked);
    QCOMPARE(t.queryText(), QStringLiteral("SELECT Data,Avaliacao from s2 ORDER BY Avaliacao,Data"));
    // Moving an item in cla reorders only the sort keys; the SELECT list stays as it was.
    controlKey(t.cla(), 0, Qt::Key_Down);
    QCOMPARE(t.queryText(), QStringLiteral("SELECT Data,Avaliacao from s2 ORDER BY Data,Avaliacao"));
    const QStringList before = labels(t.dai());
    controlKey(t.dai(), 33, Qt::Key_Down); // last: nothing
    controlKey(t.dai(), 0, Qt::Key_Up);    // first: nothing
    QCOMPARE(labels(t.dai()), before);
    t.dai()->clearSelection();
    t.dai()->setCurrentItem(nullptr);
    controlKey(t.dai(), -1, Qt::Key_Down); // nothing selected: nothing
    QCOMPARE(labels(t.dai()), before);
}

void ChooserTests::selectAllAndClear()
{
    Tsellis t(workTableFields());
    // The button toggles. The first click ticks every field and relabels the button to clear; the
    // second click unticks everything and empties the query.
    t.selectAllButton()->click();
    QCOMPARE(t.selectAllButton()->text(), QStringLiteral("Limpar seleção"));
    QCOMPARE(t.cla()->count(), 34);
    QVERIFY(t.queryText().startsWith(QStringLiteral("SELECT Avaliacao,Data,AvaliadoNome,AvaliadoNascimento,")));
    QVERIFY(t.queryText().endsWith(QStringLiteral(",Observacoes,Avaliador from s2")));
    t.selectAllButton()->click();
    QCOMPARE(t.selectAllButton()->text(), QStringLiteral("Selecionar tudo"));
    QCOMPARE(t.cla()->count(), 0);
    QVERIFY(t.queryText().isEmpty());
}

// Called from the shared test main; returns the number of failed tests.
int runChooserTests(int argc, char** argv)
{
    ChooserTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_chooser.moc"
