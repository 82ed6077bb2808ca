// The operator's window on a fake device: choosing the athlete by word
// search, arming, the gate times as they fire, the link dropping and coming
// back, a missing gate, a bad layout, the catalogues changed by another
// program, and closing in the middle of a run.
#include "BlockTests.h"
#include "WindowRig.h"
#include "CaptureTestNames.h"
#include "StoreCatalogue.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "fake/FakeDevice.h"
#include "window/CataloguePicker.h"
#include "window/GateBoard.h"
#include "window/OperatorWindow.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace zarnel;
using namespace zarnel::service;
using namespace zarnel::test;

namespace {

// Texts of the rows that are not hidden, in list order; the athlete search filters by hiding rows,
// so this is what the operator sees.
QStringList visibleRows(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            out << list->item(i)->text();
    return out;
}

} // namespace

class WindowTests : public QObject {
    Q_OBJECT

private slots:
    void aSprintFromArmingToTheBlock()
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        // The status includes the fake device's port path; the 10 second timeout gives the
        // connection time to come up.
        QTRY_COMPARE_WITH_TIMEOUT(w.deviceStatus()->text(),
                                  QStringLiteral("Conectado: cronômetro aberto 1.1 em %1").arg(rig.device->portPath()), 10000);
        QCOMPARE(w.protocolBox()->currentText(), QStringLiteral("3 - TIRO 40 M"));
        QCOMPARE(w.groups()->chosen(), 1);

        // The word search, accents and case aside.
        QTest::keyClicks(w.athletes()->searchField(), QStringLiteral("joao"));
        // The search ignores accents and case: "joao" finds "JOÃO".
        QCOMPARE(visibleRows(w.athletes()->list()), QStringList{QStringLiteral("8 - JOÃO SOUZA")});
        // Words match in any order and in part: "lima joan" finds "JOANA LIMA".
        rig.chooseAthlete(QStringLiteral("lima joan"), 7);
        QCOMPARE(visibleRows(w.athletes()->list()), QStringList{QStringLiteral("7 - JOANA LIMA (JOANINHA)")});
        QCOMPARE(w.athletes()->chosen(), 7);

        // Cuts before arming are no test.
        QSignalSpy events(&w.session(), &CaptureSession::deviceEvent);
        // Five device events are seen and shown as the last event, but nothing is stored because
        // the run was not armed.
        rig.sprint();
        QTRY_COMPARE(events.count(), 5);
        QVERIFY(w.lastEvent()->text().startsWith(QStringLiteral("Último evento: entrada cortada às ")));
        QVERIFY(testsInBlock(rig.block).isEmpty());

        QVERIFY(w.armButton()->isEnabled());
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        QCOMPARE(w.runState()->text(), QStringLiteral("Armado: o tempo começa no primeiro corte da primeira fotocélula"));
        QVERIFY(!w.armButton()->isEnabled());
        // The board shows times summed from the start: 1,890 + 1,210 = 3,100 s at gate 2, while
        // gate 3 is still "—".
        rig.sprint(2);
        QTRY_COMPARE(w.board()->timeText(2), QStringLiteral("3,100 s"));
        QCOMPARE(w.runState()->text(), QStringLiteral("Correndo: teste 1"));
        QCOMPARE(w.board()->timeText(3), QStringLiteral("—"));
        QVERIFY(!w.protocolBox()->isEnabled());
        if (auto* t = qobject_cast<FakeTimer*>(rig.device.get())) {
            // The fake timer's 1105000 comes out as the 1,105 s partial.
            t->edgeAfter(true, 1105000);
            t->edgeAfter(true, 1062000);
        }
        QTRY_COMPARE(w.runState()->text(), QStringLiteral("Teste 1 enviado: 5,267 s"));
        // 1,890 + 1,210 + 1,105 + 1,062 = 5,267 s, the time shown at gate 4 and sent.
        QCOMPARE(w.board()->timeText(4), QStringLiteral("5,267 s"));
        QCOMPARE(w.sentCount()->text(), QStringLiteral("Testes enviados: 1"));
        QCOMPARE(w.history()->item(0)->text(), QStringLiteral("Teste 1 enviado: avaliado 7, grupo 1, 5,267 s (parciais "
                                                              "1,890; 1,210; 1,105; 1,062 s)"));
        QVERIFY(w.armButton()->isEnabled());
        // After 0:0/0 for the reaction entry, each entry is index:metres/ms of one split: four
        // splits of 10 m, and i4 matches the four splits.
        QCOMPARE(testsInBlock(rig.block),
                 QStringList{QStringLiteral("sent 1 p3 g1 a7 i4 %1: 0:0/0 1:10/1890 2:10/1210 3:10/1105 4:10/1062")
                                 .arg(todayText())});
        // Not armed again by itself.
        rig.sprint();
        // A sprint after the test was sent leaves the run Idle and stores nothing more, because
        // sending disarms it.
        QTRY_COMPARE(rig.window->session().phase(), RunEngine::Phase::Idle);
        QCOMPARE(testsInBlock(rig.block).size(), 1);
        // The choices are kept for the next start.
        QCOMPARE(ServiceSettings::choices().athlete, 7);
    }

    void theLinkDropsAndComesBack()
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")), 10000);
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        rig.sprint(1);
        QTRY_COMPARE(w.board()->timeText(1), QStringLiteral("1,890 s"));
        rig.device->hangUp();
        // After hangUp the window keeps waiting for the same port.
        QTRY_COMPARE(w.deviceStatus()->text(),
                     QStringLiteral("O dispositivo foi desconectado... Aguardando a porta %1 voltar.").arg(rig.device->portPath()));
        QTRY_COMPARE(w.runState()->text(), QStringLiteral("Teste 1 descartado: o dispositivo foi desconectado durante a "
                                                          "corrida\nArme para correr de novo."));
        QCOMPARE(w.board()->noteText(2), QStringLiteral("não disparou"));
        // The discarded test keeps the split it had; a0 because no athlete was chosen in this rig.
        QCOMPARE(testsInBlock(rig.block),
                 QStringList{QStringLiteral("discarded 1 p3 g1 a0 i4 %1: 0:0/0 1:10/1890").arg(todayText())});
        QVERIFY(rig.device->comeBack());
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")), 10000);
        // "Descartar" clears the notice; the next test gets the next number.
        QTest::mouseClick(w.discardButton(), Qt::LeftButton);
        QCOMPARE(w.runState()->text(), QStringLiteral("Desarmado: escolha o avaliado e arme o próximo teste"));
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        rig.sprint();
        QTRY_COMPARE(w.runState()->text(), QStringLiteral("Teste 2 enviado: 5,267 s"));
    }

    void aMissingGateIsShown()
    {
        WindowRig rig(DeviceKind::Controller);
        OperatorWindow& w = *rig.window;
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceStatus()->text().startsWith(QStringLiteral("Conectado: controlador sem fio")), 10000);
        QVERIFY(w.terminalsField()->isEnabled());
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        auto* c = qobject_cast<FakeController*>(rig.device.get());
        // Terminal 3 never fires, so the run is discarded naming gate 3 (20 m); the partial 1890
        // is 2890 - 1000, timed from terminal 1's event.
        c->event(1, 1000, true);
        c->event(2, 2890, true);
        c->event(4, 5205, true);
        QTRY_COMPARE(w.runState()->text(),
                     QStringLiteral("Teste 1 descartado: a fotocélula 3 (20 m) não disparou\nArme para correr de novo."));
        QCOMPARE(w.board()->noteText(2), QStringLiteral("não disparou"));
        QCOMPARE(w.nextNumber()->text(), QStringLiteral("Próximo teste: 2"));
        // p131 is the protocol the controller rig starts with, against p3 for the timer.
        QCOMPARE(testsInBlock(rig.block),
                 QStringList{QStringLiteral("discarded 1 p131 g1 a0 i4 %1: 0:0/0 1:10/1890").arg(todayText())});
        // Run again: the same athlete, the next number.
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        // Arming again clears the board from the discarded run.
        QCOMPARE(w.board()->timeText(2), QStringLiteral("—"));
        // Five terminals from 11000 to 16267 ms: 16267 - 11000 = 5267, so 5,267 s.
        for (auto [t, ms] : {std::pair{1, 11000}, {2, 12890}, {3, 14100}, {4, 15205}, {5, 16267}})
            c->event(t, ms, true);
        QTRY_COMPARE(w.runState()->text(), QStringLiteral("Teste 2 enviado: 5,267 s"));
    }

    void aBadLayoutIsRefusedAndTheLastGoodOneStays()
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")), 10000);
        w.distancesField()->selectAll();
        // keyClicks types one character at a time, so "0, 20" was the last valid text reached
        // before "1" and "10" broke the rising order; that is why {0, 20} stays in the rules.
        QTest::keyClicks(w.distancesField(), QStringLiteral("0, 20, 10"));
        QCOMPARE(w.layoutProblem()->text(), QStringLiteral("Arranjo inválido: as distâncias devem crescer: 10 m depois "
                                                           "de 20 m. Vale o último arranjo válido."));
        QCOMPARE(w.session().rules().layout.distances, (QList<int>{0, 20}));
        w.distancesField()->selectAll();
        QTest::keyClicks(w.distancesField(), QStringLiteral("0, 5, 15, 35"));
        QVERIFY(w.layoutProblem()->text().isEmpty());
        // The valid layout is saved for protocol 3.
        QCOMPARE(ServiceSettings::layout(3).distances, (QList<int>{0, 5, 15, 35}));
        QTest::mouseClick(w.leaveBeamButton(), Qt::LeftButton);
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        auto* t = qobject_cast<FakeTimer*>(rig.device.get());
        t->edgeAfter(true, 1000000);  // steps into the beam
        t->edgeAfter(false, 2000000); // leaves: the start
        t->edgeAfter(true, 1000000);
        t->edgeAfter(true, 1200000);
        t->edgeAfter(true, 2000000);
        // 1,000 + 1,200 + 2,000 ms after leaving the beam gives 4,200 s.
        QTRY_COMPARE(w.runState()->text(), QStringLiteral("Teste 1 enviado: 4,200 s"));
        // Split metres are the differences of 0, 5, 15, 35 (5, 10, 20), and i3 matches the three
        // splits.
        QCOMPARE(testsInBlock(rig.block),
                 QStringList{QStringLiteral("sent 1 p3 g1 a0 i3 %1: 0:0/0 1:5/1000 2:10/1200 3:20/2000").arg(todayText())});
    }

    // Another program adds an athlete and stores a test while the window is open.
    void theCataloguesFollowTheStore()
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        QVERIFY(!visibleRows(w.athletes()->list()).contains(QStringLiteral("10 - ANA COSTA")));
        {
            // A second EvaluationTables on the same home writes the rows; its scope closes it
            // before the window is checked.
            EvaluationTables db(rig.home.path());
            addAthlete(db, 10, QStringLiteral("ANA COSTA"), QString());
            Table& m = db.maval();
            // Evaluation 57 is stored for athlete 10, as another station would store it.
            m.append();
            m.fieldByName(QStringLiteral("Avaliacao")).setValue(57);
            m.fieldByName(QStringLiteral("AvaliadoN")).setValue(10);
            m.fieldByName(QStringLiteral("Data")).setValue(QDate(2024, 3, 1));
            m.post();
        }
        QTRY_VERIFY_WITH_TIMEOUT(visibleRows(w.athletes()->list()).contains(QStringLiteral("10 - ANA COSTA")), 10000);
        // The next test number follows the highest stored evaluation: 57 gives 58.
        QCOMPARE(rig.numbering.peek(), 58);
    }

    void closingInTheMiddleOfARunAsks()
    {
        WindowRig rig(DeviceKind::Timer);
        OperatorWindow& w = *rig.window;
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceStatus()->text().startsWith(QStringLiteral("Conectado")), 10000);
        QTest::mouseClick(w.armButton(), Qt::LeftButton);
        rig.sprint(1);
        QTRY_COMPARE(w.board()->timeText(1), QStringLiteral("1,890 s"));
        QCOMPARE(w.runState()->text(), QStringLiteral("Correndo: teste 1"));
        ScriptedDialogs dialogs;
        dialogs.answerButton(No);
        // With No, close is refused and the run goes on unchanged.
        QVERIFY(!w.close());
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("O teste 1 está em andamento e será descartado. Fechar o "
                                                             "serviço de captura?")});
        QCOMPARE(w.session().phase(), RunEngine::Phase::Running);
        dialogs.answerButton(Yes);
        // With Yes, the window closes and the running test is stored as discarded with the split
        // it had.
        QVERIFY(w.close());
        QCOMPARE(testsInBlock(rig.block),
                 QStringList{QStringLiteral("discarded 1 p3 g1 a0 i4 %1: 0:0/0 1:10/1890").arg(todayText())});
    }
};

// Runs all slots of WindowTests; qExec returns 0 only when every test passed.
int runWindowTests(int argc, char** argv)
{
    WindowTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window.moc"
