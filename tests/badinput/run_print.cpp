#include "ProgramUnderTest.h"
#include "data/DBGrid.h"
#include "print/ColumnChooser.h"
#include "print/PrinterApp.h"
#include "print/PrinterWindow.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

QObject* makePrintOutputTests();

namespace zarnel::test {

int runProgramUnderTest(QApplication& app) { return runPrinter(app); }
QString programUnderTestName() { return QStringLiteral("print"); }
QList<QObject*> programSpecificTests() { return {makePrintOutputTests()}; }

void exerciseProgram(QWidget* mainWindow, const QString& folder)
{
    auto* w = qobject_cast<TForm1*>(mainWindow);
    QVERIFY(w);
    w->starter = nullptr; // packages are checked, not shown
    w->runChooser = [](Tsellis& t) {
        for (int r = 0; r < t.dai()->count(); ++r)
            t.dai()->item(r)->setCheckState(Qt::Checked);
        t.cla()->item(0)->setCheckState(Qt::Checked);
    };
    w->grid().selectAll();
    w->grab(); // the grid paints every visible text
    w->Button1Click(); // "Exportar &Dados" -> dados.sdf
    w->Button2Click(); // "&Gerar Relatórios" -> impresso.exe
    const QDir reports(QDir(folder).filePath(QStringLiteral("relatorios")));
    QFile data(reports.filePath(QStringLiteral("dados.sdf")));
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    // The 10 KB name whole, in Windows-1252.
    QVERIFY(bytes.contains(QByteArray("\xC1" "B").repeated(5000)));
    QVERIFY(QFileInfo(reports.filePath(QStringLiteral("impresso.exe"))).size() > QFileInfo(w->stubPath).size());
    QFile::remove(reports.filePath(QStringLiteral("dados.sdf")));
    w->Button7Click(); // "&Exportar Lista" of every column -> dados.sdf
    // The list's work table holds the name in its field's 50 characters.
    QFile list(reports.filePath(QStringLiteral("dados.sdf")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QVERIFY(list.readAll().contains("\t" + QByteArray("\xC1" "B").repeated(25) + "\t"));
}

} // namespace zarnel::test
