// The catalogue windows name an athlete or group that another program
// deleted while it was shown, whichever way the user writes to it.
#include "CatalogueFixture.h"
#include "ModalDriver.h"
#include "StoreWriter.h"
#include "catalogues/AthleteWindow.h"
#include "catalogues/GroupWindow.h"
#include "data/DBGrid.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
enum class Path { DialogOpens, DialogPosts, Delete };
}

class RowGoneWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Both edit-dialog rows expect the same refusal to write, and the delete row expects the
    // message that the row was already gone.
    void deletedByAnotherProgram_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("message");
        const QString write = "O avaliado 2 foi excluído por outro programa; a alteração não foi gravada.";
        QTest::newRow("edit dialog opens") << int(Path::DialogOpens) << write;
        QTest::newRow("edit dialog posts") << int(Path::DialogPosts) << write;
        QTest::newRow("delete") << int(Path::Delete) << "O avaliado 2 já tinha sido excluído por outro programa.";
    }

    // Row 2 is current when the window opens. Each path has the store writer delete it from
    // outside, then drives the window the way the path names. Whatever the path, the window must
    // report the loss and end with two rows in both table and grid, with the table back in Browse
    // and no athlete 2.
    void deletedByAnotherProgram()
    {
        QFETCH(int, path);
        QFETCH(QString, message);
        CatalogueFixture fx;
        for (const char* n : {"ANA", "BRUNO", "CARLOS"})
            fx.addAthlete(n);
        Table& t = fx.db->avaliados();
        QVERIFY(t.findKey(2));
        Tform4 w(t, fx.search);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        switch (Path(path)) {
        case Path::DialogOpens:
            QVERIFY(runStoreWriter(fx.home.path(), {"delete", "avaliados", "2"}));
            QTest::keyClick(w.grid(), Qt::Key_Return);
            break;
        case Path::DialogPosts:
            // The callback is set before Return because Return opens the dialog. The deletion then
            // lands while the dialog is already showing, and the edit is posted after it.
            onModal([&](QDialog* d) {
                QVERIFY(runStoreWriter(fx.home.path(), {"delete", "avaliados", "2"}));
                auto* e = d->findChild<QLineEdit*>("feNome");
                e->setFocus();
                QTest::keyClicks(e, "X");
                QTest::keyClick(e, Qt::Key_Tab);
                QTest::mouseClick(d->findChild<QPushButton*>("btins"), Qt::LeftButton);
            });
            QTest::keyClick(w.grid(), Qt::Key_Return);
            break;
        case Path::Delete:
            QVERIFY(runStoreWriter(fx.home.path(), {"delete", "avaliados", "2"}));
            // The confirmation is answered Yes beforehand so that Delete goes ahead onto the
            // vanished row.
            fx.dialogs.answerButton(Yes);
            QTest::keyClick(w.grid(), Qt::Key_Delete);
            break;
        }
        QCOMPARE(fx.dialogs.texts().last(), message);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(w.grid()->model().rowCount(), 2);
        QCOMPARE(t.state(), DataState::Browse);
        QCOMPARE(fx.athleteName(2), QString("<none>"));
        // QTRY_ because the grid's marker may catch up with the table's record number only after
        // pending events run.
        QTRY_COMPARE(w.grid()->indicatedRow(), t.recNo());
    }
};

// Returns a new test object, which the caller owns.
QObject* makeRowGoneWindowsTest() { return new RowGoneWindowsTest; }
#include "tst_rowgone.moc"
