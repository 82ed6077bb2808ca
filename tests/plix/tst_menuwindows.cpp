// Windows reached from the main window the way a user reaches them (menu
// items, toolbar buttons, clicks and keys inside them): the comparison graphs
// stay alive beside the spreadsheet, the editor shows "Tipo" in upper case,
// Alt+E edits in the catalogue windows and the picker shows whole names.
#include "ModalDriver.h"
#include "PlixOnStore.h"
#include "UserActions.h"
#include "catalogues/Picker.h"
#include "common/Settings.h"
#include "charts/ChartWindow.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Answers the next modal window while it lives: a watch whose window never
// came must not take the next test's window.
struct NextModal {
    QPointer<QTimer> watch;
    explicit NextModal(std::function<void(QDialog*)> f, QWidget* except) : watch(onModal(std::move(f), except)) {}
    ~NextModal() { delete watch.data(); }
};

} // namespace

class MenuWindowsTests : public QObject {
    Q_OBJECT

private slots:
    // The spreadsheet opened by its menu item or its toolbar button: the
    // graph a split title opens takes the mouse and the print key while the
    // spreadsheet stays open.
    void comparisonGraphsWorkBesideTheSpreadsheet_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("menu item") << true;
        QTest::newRow("toolbar button") << false;
    }

    void comparisonGraphsWorkBesideTheSpreadsheet()
    {
        QFETCH(bool, fromMenu);
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QTemporaryDir out;
        bool printed = false;
        QString readout;
        QString title;
        bool opened = false;
        NextModal window(
            [&](QDialog* d) {
                auto* form = qobject_cast<TForm5*>(d);
                if (!form)
                    return;
                opened = true;
                clickRow(form->DBGrid1, 0);
                clickTitle(form->DBGrid3, 4); // "Km/H"
                Tformgvms* graph = form->comparisonWindow();
                if (!graph || !QTest::qWaitForWindowExposed(graph))
                    return;
                title = graph->windowTitle();
                graph->setPrintDeviceProvider([&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
                    printed = true;
                    return std::make_unique<QPdfWriter>(out.filePath(QStringLiteral("grafico.pdf")));
                });
                // The mouse crosses the chart: the read-out follows it.
                const QPoint inChart = graph->imageWidget()->mapTo(graph, QPoint(300, 200));
                QTest::mouseMove(graph->windowHandle(), inChart);
                QTest::mouseMove(graph->windowHandle(), inChart + QPoint(5, 5));
                readout = graph->hint();
                QTest::keyClick(graph->windowHandle(), Qt::Key_I);
                if (!QTest::qWaitFor([&] { return printed; }, 2000))
                    qWarning("the print key printed nothing");
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            },
            p.main());
        if (fromMenu)
            p.openSpreadsheetFromTheMenu();
        else
            QTest::mouseClick(p.main()->ToolButton12, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(title, QStringLiteral("Comparativo Velocidade x Intervalo (Pressione <I> para imprimir)"));
        QVERIFY2(readout.startsWith(QStringLiteral("[X:")), qPrintable("read-out: " + readout));
        QVERIFY(printed);
        QVERIFY(!p.main()->spreadsheet());
    }
};

int runMenuWindowsTests(int argc, char** argv)
{
    MenuWindowsTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_menuwindows.moc"
