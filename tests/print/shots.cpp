// Screenshots of what print shows around its packages, for a visual check
// under Xvfb with a window manager; not a test.
//   print_shots report FOLDER   two-page report, started maximised as print starts it
//   print_shots view FOLDER     the same package opened again by "Visualizar"
//   print_shots list FOLDER     a list whose observation held CR LF
//   print_shots chooser FOLDER  the column chooser (grabs the screen to FOLDER/chooser.png)
// FOLDER becomes the program folder and keeps the packages.
#include "PrintTestSupport.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/Store.h"
#include "data/Table.h"
#include "print/ColumnChooser.h"
#include "print/PrinterData.h"
#include "print/PrinterWindow.h"
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Checks the first item whose text equals the label. With no match the list is left as it is; this
// helper never unticks and never fails.
void tick(QListWidget* list, const QString& label)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == label) {
            list->item(r)->setCheckState(Qt::Checked);
            return;
        }
}

// Gives an optional reaction row {0, 0, 182}, then count rows of 10 m each. The time cycles with i
// mod 7: i = 1 gives 1340 ms, a speed of 10 / 1340 × 1000 ≈ 7.46 m/s, 26.9 km/h, and an
// acceleration of 0.4 − 0.2 = 0.2.
QList<QVariantList> splits(int count, bool reaction)
{
    QList<QVariantList> out;
    if (reaction)
        out << QVariantList{0, 0, 182};
    for (int i = 1; i <= count; ++i) {
        const int ms = 1400 - (i % 7) * 60;
        const double v = 10.0 / ms * 1000;
        out << QVariantList{i, 10, ms, v, v * 3.6, 0.4 - (i % 5) * 0.2};
    }
    return out;
}

void fill(Store& store)
{
    // These fields are shared by both evaluations. Each copy then adds its own athlete,
    // observations and totals.
    const QVariantMap common{{"Data", QDate(2024, 3, 9)},
                             {"GrupoN", 2},
                             {"GrupoTemporada", QStringLiteral("SUB-17")},
                             {"GrupoObservacao", QStringLiteral("2024")},
                             {"ProtocoloN", 5},
                             {"ProtocoloD", QStringLiteral("SPRINT 10 X 10 M")},
                             {"Tipo", QStringLiteral("Cabo")},
                             {"Avaliadoidade", 16},
                             {"AvaliadoSexo", QStringLiteral("M")},
                             {"Avaliadopesokg", 64.5},
                             {"AvaliadoModalidade", QStringLiteral("FUTEBOL")},
                             {"AvaliadoPosicao", QStringLiteral("LATERAL")},
                             {"Qtdcorridas", 1},
                             {"Avaliador", QStringLiteral("PROF. LUCAS")}};
    QVariantMap a = common;
    a.insert("AvaliadoN", 7);
    a.insert("AvaliadoNome", QStringLiteral("JOÃO PEDRO CONCEIÇÃO DOS SANTOS"));
    a.insert("AvaliadoApelido", QStringLiteral("JOÃOZINHO"));
    a.insert("AvaliadoObservacao", QStringLiteral("LESÃO NO JOELHO\r\nVOLTOU EM MARÇO"));
    a.insert("Observacoes", QStringLiteral("Vento contra.\r\nPista molhada."));
    a.insert("Npontos", 79);
    a.insert("Distanciatotal", 790);
    a.insert("Tempototal", 97000);
    // Evaluation 1 has accented names, observations with CR LF inside, and 79 splits plus the
    // reaction row; evaluation 2 has five splits and no reaction row.
    addEvaluation(store, 1, a, splits(79, true));
    QVariantMap b = common;
    b.insert("AvaliadoN", 9);
    b.insert("AvaliadoNome", QStringLiteral("ANA PAULA SOUZA"));
    b.insert("AvaliadoObservacao", QStringLiteral("CANHOTA"));
    b.insert("Npontos", 5);
    b.insert("Distanciatotal", 50);
    b.insert("Tempototal", 6400);
    addEvaluation(store, 2, b, splits(5, false));
}

// Selects every row of the form's grid so that the print buttons act on both evaluations.
void selectAll(TForm1& form)
{
    DBGrid& g = form.grid();
    for (int r = 0; r < g.model().rowCount(); ++r)
        g.selectionModel()->select(g.model().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without a mode and a folder, the program warns and exits with 2.
    if (argc < 3) {
        qWarning("usage: print_shots report|view|list|chooser FOLDER");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    // The folder is wiped and recreated, then made the program home, the config home and the
    // working directory. Each run starts empty, and no settings are read from the user's own
    // configuration.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    qputenv("ZARNEL_HOME", folder.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (folder + "/config").toLocal8Bit());
    QDir::setCurrent(folder);

    TD td(folder);
    fill(td.store());
    // refresh lets maval see the rows that fill inserted directly through SQL.
    td.maval().refresh();
    TForm1 form(td);
    form.show();
    form.FormCreate();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("the printer window was not shown");
    selectAll(form);

    ScriptedDialogs dialogs;
    // Any dialog without a queued answer gets Ok, so a run never stops waiting for a click.
    dialogs.fallback = [](const DialogCall&) { return QVariant(int(Ok)); };
    const QString package = folder + "/relatorios/impresso.exe";
    if (mode == QLatin1String("report") || mode == QLatin1String("view")) {
        // In view mode the first press only writes the package, because starter is null. Starter
        // is then set to startPackage, and Button4 opens the same package again with the same path
        // answer.
        if (mode == QLatin1String("view"))
            form.starter = nullptr;
        dialogs.answerText(package);
        form.Button2Click();
        if (mode == QLatin1String("view")) {
            form.starter = startPackage;
            dialogs.answerText(package);
            form.Button4Click();
        }
    } else if (mode == QLatin1String("list")) {
        // runChooser replaces the interactive chooser and ticks four columns, including the
        // observation, whose stored text holds CR LF.
        form.runChooser = [](Tsellis& t) {
            tick(t.dai(), QStringLiteral("Avaliação"));
            tick(t.dai(), QStringLiteral("Nome"));
            tick(t.dai(), QStringLiteral("Observação"));
            tick(t.dai(), QStringLiteral("T.ms total"));
        };
        // Ok answers the chooser's step; the path names the list file to write.
        dialogs.answerButton(Ok);
        dialogs.answerText(folder + "/relatorios/lista.exe");
        form.Button5Click();
    } else if (mode == QLatin1String("chooser")) {
        form.runChooser = [&](Tsellis& t) {
            tick(t.dai(), QStringLiteral("Avaliação"));
            tick(t.dai(), QStringLiteral("Nome"));
            tick(t.dai(), QStringLiteral("Apelido"));
            tick(t.dai(), QStringLiteral("T.ms total"));
            // Ticking Nome in cla makes it a sort key, so the shot shows a sort choice.
            tick(t.cla(), QStringLiteral("Nome"));
            t.show();
            if (!QTest::qWaitForWindowExposed(&t))
                qWarning("the chooser was not shown");
            // Waits 700 ms so the window can paint. grabWindow(0) then grabs the whole screen,
            // window manager frame included.
            QTest::qWait(700);
            t.screen()->grabWindow(0).save(folder + "/chooser.png");
        };
        dialogs.answerButton(Ok);
        // A cancel takes the place of the file name that list mode gives.
        dialogs.answerCancel();
        form.Button5Click();
    }
    return 0;
}
