// Screenshots of the spreadsheet for a visual check under a window manager
// (run under xvfb-run with openbox); not a test. Writes shot-*.png into the
// folder given as the first argument.
#include "SheetFixture.h"
#include "common/Dialogs.h"
#include "common/TextBox.h"
#include "catalogues/SearchState.h"
#include "charts/ChartWindow.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {
QString folder;

void shoot(const QString& name)
{
    QTest::qWait(1200); // let the window manager map and decorate the windows
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QDir(folder).filePath(name)});
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    SheetFixture fx;
    const char* names[] = {"ANA BEATRIZ SOUZA", "BRUNO CARVALHO LIMA", "CARLOS EDUARDO ALVES", "DANIELA PEREIRA",
                           "EDUARDO SANTOS", "FERNANDA OLIVEIRA"};
    for (int k = 0; k < 6; ++k)
        fx.addEvaluation(k + 1,
                         {{"AvaliadoNome", names[k]}, {"Tipo", k % 2 ? "Telemetria" : "Cabo"},
                          {"Data", QDate(2004, 3, 10 + k)}, {"ProtocoloD", "SPRINT 30 M"}, {"Avaliadopesokg", 70.5 + k},
                          {"GrupoTemporada", "SUB-20"}, {"AvaliadoApelido", "ATLETA"}},
                         {{10, 1900 + 20 * k}, {10, 1300 + 10 * k}, {10, 1150 + 15 * k}, {10, 1100 + 10 * k},
                          {10, 1120 + 20 * k}},
                         5, 160 + 7 * k);
    CriteriaList criteria;
    SearchState search;
    TForm5::Services services;
    services.captureActive = [] { return false; };
    services.showText = [](const QString& text, QWidget* parent) {
        QTimer::singleShot(0, [] { shoot(QStringLiteral("shot-averages.png")); 
                                   if (QWidget* w = QApplication::activeModalWidget()) w->close(); });
        ShowTextBox(text, parent);
    };
    TForm5 form(*fx.db, criteria, search, services);
    form.show();
    criteria.set(QStringLiteral("Tipo"), 0, QStringLiteral("CABO"));
    criteria.set(QStringLiteral("Data"), 2, QStringLiteral("/2004"));
    fx.db->maval().refresh();
    form.criteriaGrid()->selectColumn(1);
    fx.db->saval().first();
    shoot(QStringLiteral("shot-spreadsheet-criteria.png"));

    form.ToolButton3Click();

    form.criteriaGrid()->clearCriteria();
    form.DBGrid1->selectionModel()->clearSelection();
    for (int row : {0, 2, 4})
        form.DBGrid1->selectionModel()->select(form.DBGrid1->model().index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.grafcompClick();
    shoot(QStringLiteral("shot-comparison.png"));
    destroyAllChartWindows();

    // One evaluation shown and clicked, then all again ("T"): the mark stays
    // on it. Coming back from the graphs moves to the first evaluation first.
    QTest::qWait(1500);
    form.DBGrid1->selectionModel()->clearSelection();
    criteria.set(QStringLiteral("Avaliacao"), 0, QStringLiteral("5"));
    fx.db->maval().refresh();
    const QRect cell = form.DBGrid1->visualRect(form.DBGrid1->model().index(0, 2));
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(form.DBGrid1, 'T');
    shoot(QStringLiteral("shot-spreadsheet-after-all.png"));

    // Another program deletes the evaluation being corrected.
    {
        EvaluationTables other(fx.home.path());
        Transaction tx(other.maval().store());
        if (other.maval().findKey(5)) {
            other.saval().deleteAll();
            other.maval().deleteRecord();
        }
        tx.commit();
    }
    Dialogs::install(nullptr); // the real message box, for the picture
    QTimer::singleShot(0, [] {
        shoot(QStringLiteral("shot-row-gone.png"));
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    QTest::keyClick(form.DBGrid1, Qt::Key_Return);
    return 0;
}
