// plix's menu item for another installation's tables: refused while a
// capture is active or a test is pending, as the other long operations
// are; otherwise its window imports and the main window's tables see the
// rows at once.
#include "LabTables.h"
#include "ModalDriver.h"
#include "PlixFixture.h"
#include "TableImportWindow.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

// Two paths through the Importartabelas1 action: the refusal while capture is busy, and a full
// import from a written folder.
class TableImportTests : public QObject {
    Q_OBJECT

private slots:
    // One row per reason for refusal: an active capture, or a pending test flag with no capture.
    void refusedDuringCapture_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("pending");
        QTest::newRow("capture active") << true << false;
        QTest::newRow("test pending") << false << true;
    }

    void refusedDuringCapture()
    {
        QFETCH(bool, capture);
        QFETCH(bool, pending);
        PlixFixture fx;
        QVERIFY(fx.start());
        if (capture)
            fx.startCapture();
        // The pending flag is set directly on the capture state and cleared again at the end of
        // the slot.
        fx.w->captureState().TestPending = pending;
        // Start-up dialogs are cleared, so the single text compared below is the refusal alone.
        fx.dialogs.clear();
        ModalRecorder windows;
        fx.w->Importartabelas1->trigger();
        QCOMPARE(fx.dialogs.texts(), QStringList{"Não é possível com a captura ativa!"});
        QCOMPARE(fx.dialogs.calls().first().icon, MsgIcon::Critical);
        // No modal window caption was recorded, so the import window never opened.
        QVERIFY(windows.captions.isEmpty());
        fx.w->captureState().TestPending = false;
    }

    void menuImportsIntoTheOpenTables()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        QMenu* tools = fx.w->menuBar()->findChild<QMenu*>(QStringLiteral("Ferramentas1"));
        QVERIFY(tools);
        QCOMPARE(tools->title(), QStringLiteral("Ferramentas"));
        QCOMPARE(tools->actions().value(0), fx.w->Importartabelas1);
        QCOMPARE(fx.w->Importartabelas1->text(), QStringLiteral("Importar tabelas de outra instalação..."));
        QTemporaryDir folder;
        LabTables::smallLab().write(folder.path());
        QCOMPARE(fx.w->tables().maval().recordCount(), 0);

        QString title;
        bool imported = false;
        // The callback runs for the modal dialogs that open and ignores any that is not the import
        // window. trigger() below blocks until the window closes, so title and imported are set
        // before they are checked.
        onModal([&](QDialog* d) {
            auto* w = qobject_cast<TableImportWindow*>(d);
            if (!w)
                return;
            title = w->windowTitle();
            w->Pasta->setText(folder.path());
            QTest::mouseClick(w->Importar, Qt::LeftButton);
            // The import runs in the background; the wait of up to 60 s lasts until it stops and a
            // report exists.
            QTRY_VERIFY_WITH_TIMEOUT(!w->running() && w->lastReport(), 60000);
            imported = w->imported();
            QTest::mouseClick(w->Fechar, Qt::LeftButton);
        });
        fx.w->Importartabelas1->trigger();
        QCOMPARE(title, QStringLiteral("Importar tabelas de outra instalação"));
        QVERIFY(imported);
        // maval is checked without being reopened, and the five rows of smallLab must already be
        // visible.
        QCOMPARE(fx.w->tables().maval().recordCount(), 5);
        QCOMPARE(fx.evaluations(), (QList<int>{101, 102, 103, 104, 105}));
    }
};

int runTableImportTests(int argc, char** argv)
{
    TableImportTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tableimport.moc"
