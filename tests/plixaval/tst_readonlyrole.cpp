// An office PC on a lab's server whose role may only read: an observation
// typed there is refused once, with the cause, and the edit ends; moving,
// "Sair" and the close box then ask nothing more.
#include "ViewerTests.h"
#include "TestServer.h"
#include "data/DBEdit.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// ZARNEL_DATABASE for one scope, as the office PC's settings name it.
class OfficeAddress {
public:
    explicit OfficeAddress(const QString& address) : old_(qgetenv("ZARNEL_DATABASE"))
    {
        qputenv("ZARNEL_DATABASE", address.toLocal8Bit());
    }
    ~OfficeAddress() { qputenv("ZARNEL_DATABASE", old_); }
    OfficeAddress(const OfficeAddress&) = delete;
    OfficeAddress& operator=(const OfficeAddress&) = delete;

private:
    QByteArray old_;
};

// The viewer's window goes before the role its connection logged in as.
struct WindowFirst {
    ViewerRun& run;
    ~WindowFirst() { run.w.reset(); }
};

// A click on the evaluation grid's row of evaluation, as a user's.
void clickEvaluation(ViewerRun& run, int evaluation)
{
    DBGrid* g = run.w->evaluationGrid();
    const QModelIndex cell = g->model().index(run.rowOf(evaluation), 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
}

} // namespace

class TestReadOnlyRole : public QObject {
    Q_OBJECT
private slots:
    void refusedObservationIsSaidOnceAndDropped()
    {
        if (!serverRun())
            QSKIP("a role that only reads is a server's");
        ViewerRun run;
        fillViewerStore(run.fx);
        const QString before = storedObservation(run.fx, 12);
        ReadOnlyRole office(run.fx.home.database()->name());
        WindowFirst closed(run);
        ScriptedDialogs dialogs;
        dialogs.fallback = [](const DialogCall&) { return QVariant(int(Yes)); };
        {
            OfficeAddress address(office.connInfo());
            run.open();
        }
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 12);
        typeObservation(*run.w, QStringLiteral("PISTA MOLHADA"));
        QCOMPARE(run.maval().state(), DataState::Edit);

        // Moving on: refused once, with the cause, and the edit ends.
        clickEvaluation(run, 15);
        QTRY_COMPARE(dialogs.texts().size(), 1);
        const QString told = dialogs.texts().first();
        QVERIFY2(told.contains(QStringLiteral("sem permissão")), qPrintable(told));
        QVERIFY2(told.contains(serverSocketFolder() + QStringLiteral(":5432")), qPrintable(told));
        QCOMPARE(run.maval().state(), DataState::Browse);
        QCOMPARE(run.w->observationMemo()->toPlainText(), before);

        // Nothing is left to ask about: another evaluation, then the close.
        clickEvaluation(run, 15);
        QTRY_COMPARE(run.maval().current().asInteger("Avaliacao"), 15);
        clickEvaluation(run, 12);
        QVERIFY(run.w->close());
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(storedObservation(run.fx, 12), before);
    }

    void refusedAtTheCloseLetsTheWindowClose()
    {
        if (!serverRun())
            QSKIP("a role that only reads is a server's");
        ViewerRun run;
        fillViewerStore(run.fx);
        ReadOnlyRole office(run.fx.home.database()->name());
        WindowFirst closed(run);
        ScriptedDialogs dialogs;
        dialogs.fallback = [](const DialogCall&) { return QVariant(int(Yes)); };
        {
            OfficeAddress address(office.connInfo());
            run.open();
        }
        typeObservation(*run.w, QStringLiteral("VENTO"));
        QVERIFY(run.w->close());
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().first().contains(QStringLiteral("sem permissão")));
    }
};

int runReadOnlyRoleTests(int argc, char** argv)
{
    TestReadOnlyRole t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_readonlyrole.moc"
