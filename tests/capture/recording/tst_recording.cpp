// Storing a captured test: copied catalogue data, reaction and split rows,
// the questions about existing evaluations and bad dates, the verify
// question, and that a failure leaves the store as it was.
#include "HelperPath.h"
#include "StoreWriter.h"
#include "TestStore.h"
#include "TestRecorder.h"
#include "CaptureJournal.h"
#include "CaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "ServiceBlock.h"
#include "tmap.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <unistd.h>
#include "common/ScriptedDialogs.h"
#include "data/DatasetError.h"
#include "data/Metrics.h"
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The base fixture supplies db and home. State and flags are declared before recorder, so they are
// built first, and recorder keeps references to both.
struct Fixture : TestStore {
    CaptureState state;
    RecordingFlags flags;
    TestRecorder recorder{*db, state, flags};

    Fixture()
    {
        // Born 10/1/2000; the sprint date 1/3/2024 gives the age of 24 checked by
        // storesTheWholeEvaluation.
        addAthlete(7, "JOAO SILVA", QDate(2000, 1, 10));
        addGroup("SUB-20", "2024");
        // Protocol 3 is the one sprint() uses, so recordings pick up its description "SPRINT 40M".
        Table& p = db->protocolos();
        p.append();
        p.fieldByName("Protocolo").setValue(3);
        p.fieldByName("Descricao").setValue("SPRINT 40M");
        p.post();
        // Stored as Avaliador.
        recorder.evaluatorName = "MARIA";
    }

    // Test number, date 1/3/2024, protocol 3, group 1, athlete 7, 2 per run,
    // reaction 180 and 4 splits of 10 m.
    void sprint(int number)
    {
        // Clears the buffer first, so a previous sprint() on the same fixture leaves nothing
        // behind; duplicateQuestions calls it three times.
        state.resetTestBuffer();
        TestBuffer& t = state.test;
        t.TestNumber = number;
        t.Protocol = 3;
        t.Day = 1;
        t.Month = 3;
        // Two-digit year: 24 is stored as 2024, and invalidDateLoop shows year 5 as 2005.
        t.Year = 24;
        t.Group = 1;
        t.Athlete = 7;
        // With two splits per run, splits 1 and 3 open a run and splits 2 and 4 close one.
        t.IntervalsPerRun = 2;
        // Entry 0 holds the reaction time, which becomes the Sequencia 0 row.
        t.entries[0].Time = 180;
        // Total time is 180 + 2000 + 1000 + 2000 + 1000 = 6180 ms, and the distance is 40 m. For
        // split 2 the speed delta is 10 m/s − 5 m/s = 5 m/s.
        const int times[] = {2000, 1000, 2000, 1000};
        for (int i = 1; i <= 4; ++i)
            setSplit(i, 10, times[i - 1], i % 2 == 0 ? 10.0 / times[i - 1] * 1000 - 10.0 / times[i - 2] * 1000 : 0);
        // Only entries 1 to LastSensor are recorded as splits.
        t.LastSensor = 4;
    }

    // Speed is metres·1000/ms; 10 m in 2000 ms is 5 m/s, or 18 km/h. Odd splits take acceleration
    // as speed over seconds (5/2 = 2.5); even splits divide the given delta (5/1 = 5). A time of 0
    // gives zeros.
    void setSplit(int s, int metres, int ms, double prevSpeedDelta = 0)
    {
        SensorEntry& e = state.test.entries[size_t(s)];
        e.Sensor = quint16(s);
        e.Metres = quint16(metres);
        e.Time = ms;
        e.Speed = ms ? metres * 1000.0 / ms : 0;
        e.SpeedKmh = 3.6 * e.Speed;
        // The parity test assumes two splits per run, whatever IntervalsPerRun says.
        e.Acceleration = ms ? (s % 2 == 1 ? e.Speed : prevSpeedDelta) / (ms / 1000.0) : 0;
    }

    // Returns column 0 of the first row as an int. It is used both for COUNT(*) and for single
    // values such as Tempototal.
    int count(const char* sql)
    {
        QSqlQuery q(db->store().db());
        q.exec(sql);
        q.next();
        return q.value(0).toInt();
    }
};

// The capture path's window side: recording as plix's poll runs it.
class PollUi : public CaptureUi {
public:
    // Only the status, recordTest and reportError overrides do anything; the rest are stubs.
    PollUi(CaptureState& state, TestRecorder& recorder) : state_(state), recorder_(recorder) {}
    void setStatusText(const QString& text) override
    {
        // sawBusy latches, so a busy status that was later replaced is still seen.
        status = text;
        if (text.contains(storeBusyStatus()))
            sawBusy = true;
    }
    void appendStatusText(const QString& text) override { status += text; }
    void showLiveGraph() override {}
    void refreshLiveGraphs() override {}
    void showProgress(int) override {}
    void recordTest() override
    {
        // Read before the call, so the number logged is that of the test being recorded, whatever
        // the call then does to the buffer.
        const int number = state_.test.TestNumber;
        // With Hold, a busy store keeps the test instead of asking, and the number is logged only
        // once it is stored.
        if (recorder_.recordTestOrKeep(nullptr, TestRecorder::WhenBusy::Hold))
            recorded << number;
    }
    bool deferredStopPending() const override { return false; }
    void clearDeferredStop() override {}
    void stopCapture() override {}
    void reportError(const QString& text) override { errors << text; }
    QString status;
    bool sawBusy = false;
    QList<int> recorded;
    QStringList errors;

private:
    CaptureState& state_;
    TestRecorder& recorder_;
};

// The store refuses the write of split 3, as a full disk would.
bool refuseThirdSplit(Store& store)
{
    QSqlQuery q(store.db());
    // SQLite uses a WHEN trigger; a server store needs a trigger function. Either way, inserting
    // the row with Sequencia 3 aborts with "disk full".
    if (!store.isServer())
        return q.exec("CREATE TRIGGER fail_split BEFORE INSERT ON saval WHEN NEW.Sequencia = 3 "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    return q.exec("CREATE FUNCTION fail_split() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                  "IF NEW.sequencia = 3 THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $f$")
           && q.exec("CREATE TRIGGER fail_split BEFORE INSERT ON saval FOR EACH ROW EXECUTE FUNCTION fail_split()");
}

bool acceptSplitsAgain(Store& store)
{
    QSqlQuery q(store.db());
    // The server syntax names the table in DROP TRIGGER; SQLite's does not.
    return q.exec(store.isServer() ? "DROP TRIGGER fail_split ON saval" : "DROP TRIGGER fail_split");
}

// True only if the holder printed "locked" within 20 s. The holder then keeps the lock for ms
// milliseconds.
bool startHolder(QProcess& holder, const QString& store, int ms)
{
    holder.start(helperPath(STORE_HOLDER), {store, QString::number(ms)});
    if (!holder.waitForStarted(10000))
        return false;
    QByteArray said;
    QDeadlineTimer deadline(20000);
    while (!said.contains("locked") && holder.state() == QProcess::Running && !deadline.hasExpired()) {
        holder.waitForReadyRead(100);
        said += holder.readAllStandardOutput();
    }
    return said.contains("locked");
}

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void storesTheWholeEvaluation()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        QVERIFY(dlg.calls().isEmpty());
        // A second set of tables over the same folder, so the values checked come from the store
        // and not from the recorder's tables.
        EvaluationTables other(fx.home.path());
        Table& m = other.maval();
        QVERIFY(m.findKey(12));
        QCOMPARE(m.fieldByName("Data").asDate(), QDate(2024, 3, 1));
        QCOMPARE(m.fieldByName("AvaliadoNome").asString(), QString("JOAO SILVA"));
        QCOMPARE(m.fieldByName("AvaliadoNascimento").asDate(), QDate(2000, 1, 10));
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 24);
        QCOMPARE(m.fieldByName("GrupoTemporada").asString(), QString("SUB-20"));
        QCOMPARE(m.fieldByName("GrupoObservacao").asString(), QString("2024"));
        QCOMPARE(m.fieldByName("ProtocoloD").asString(), QString("SPRINT 40M"));
        QCOMPARE(m.fieldByName("Tipo").asString(), QString("Cabo"));
        QCOMPARE(m.fieldByName("Npontos").asInteger(), 2);
        QCOMPARE(m.fieldByName("Avaliador").asString(), QString("MARIA"));
        // 180 + 2000 + 1000 + 2000 + 1000.
        QCOMPARE(m.fieldByName("Tempototal").asInteger(), 6180);
        QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), 40);
        QCOMPARE(m.fieldByName("fadiga").asFloat(), 50.0);
        Table& s = other.saval();
        // The reaction row plus four split rows.
        QCOMPARE(s.recordCount(), 5);
        s.first();
        QCOMPARE(s.fieldByName("Sequencia").asInteger(), 0);
        QCOMPARE(s.fieldByName("Milisegundos").asInteger(), 180);
        QVERIFY(s.fieldByName("Ms").isNull());
        s.next();
        s.next(); // split 2
        // Split 2 accumulates run 1: 20 m in 3000 ms is 6.67 m/s, which is 24 km/h.
        QCOMPARE(s.fieldByName("Metrosacm").asInteger(), 20);
        QCOMPARE(s.fieldByName("Milisegundosacm").asInteger(), 3000);
        QVERIFY(qAbs(s.fieldByName("Kmhacm").asFloat() - 24.0) < 1e-9);
        s.next(); // split 3 opens the second run
        // Split 3 opens run 2, so accumulation starts again from that split alone.
        QCOMPARE(s.fieldByName("Metrosacm").asInteger(), 10);
        QCOMPARE(s.fieldByName("Milisegundosacm").asInteger(), 2000);
    }

    void accumulatedFiguresOfEachSplit_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("metresAcc");
        QTest::addColumn<int>("msAcc");
        QTest::addColumn<double>("speedAcc");  // Msacm
        QTest::addColumn<double>("accelAcc");  // Aceleracaoacm
        // Two splits per run; the fifth split opens a third, partial run.
        QTest::newRow("1 opens run 1") << 1 << 10 << 2000 << 5.0 << 2.5;
        // 20 m in 3000 ms gives 20/3 m/s; divided by 3 s, that is 20/9 m/s².
        QTest::newRow("2 in run 1") << 2 << 20 << 3000 << 20.0 / 3.0 << 20.0 / 9.0;
        QTest::newRow("3 opens run 2") << 3 << 10 << 2000 << 5.0 << 2.5;
        QTest::newRow("4 in run 2") << 4 << 20 << 3000 << 20.0 / 3.0 << 20.0 / 9.0;
        // 10 m in 2500 ms gives 4 m/s; 4 / 2.5 s = 1.6 m/s².
        QTest::newRow("5 opens run 3") << 5 << 10 << 2500 << 4.0 << 1.6;
    }

    void accumulatedFiguresOfEachSplit()
    {
        QFETCH(int, sequence);
        QFETCH(int, metresAcc);
        QFETCH(int, msAcc);
        QFETCH(double, speedAcc);
        QFETCH(double, accelAcc);
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(12);
        fx.setSplit(5, 10, 2500);
        // Raised so that the added fifth split is recorded.
        fx.state.test.LastSensor = 5;
        QVERIFY(fx.recorder.recordTest());
        QVERIFY(dlg.calls().isEmpty());

        EvaluationTables other(fx.home.path());
        QVERIFY(other.maval().findKey(12));
        // Five splits at two per run make 3 runs; the last one holds a single split.
        QCOMPARE(other.maval().fieldByName("Qtdcorridas").asInteger(), 3); // the partial run counts
        QVERIFY(other.saval().findKey(QVariantList{12, sequence}));
        Table& s = other.saval();
        QCOMPARE(s.fieldByName("Metrosacm").asInteger(), metresAcc);
        QCOMPARE(s.fieldByName("Milisegundosacm").asInteger(), msAcc);
        QVERIFY2(qAbs(s.fieldByName("Msacm").asFloat() - speedAcc) < 1e-9, qPrintable(s.fieldByName("Msacm").asString()));
        // Kmhacm must be 3.6 × Msacm.
        QVERIFY(qAbs(s.fieldByName("Kmhacm").asFloat() - 3.6 * speedAcc) < 1e-9);
        QVERIFY2(qAbs(s.fieldByName("Aceleracaoacm").asFloat() - accelAcc) < 1e-9,
                 qPrintable(s.fieldByName("Aceleracaoacm").asString()));
    }

    void duplicateQuestions_data()
    {
        QTest::addColumn<int>("first");  // answer to "Sobrepor?"
        QTest::addColumn<int>("second"); // answer to the "...todos" question
        QTest::addColumn<QStringList>("thirdTimeAsked");
        QTest::addColumn<int>("storedTime"); // Tempototal after the third arrival
        // With replace-all, the third arrival (6180 ms again) replaces the second silently. With
        // keep-all, the first recording is never replaced.
        QTest::newRow("replace, replace all") << int(Yes) << int(Yes) << QStringList() << 6180;
        QTest::newRow("keep, keep all") << int(No) << int(Yes) << QStringList() << 6180;
        // Not replacing all: the third arrival is asked again; kept this time,
        // so the keep-all question comes once.
        QTest::newRow("replace, ask again")
            << int(Yes) << int(No)
            << QStringList{"Teste 12 já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)",
                           "Não sobrepor todos os próximos Testes já existentes?"}
            << 1180;
    }
    void duplicateQuestions()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QStringList, thirdTimeAsked);
        QFETCH(int, storedTime);
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        // The second arrival is faster by 5000 ms in total.
        fx.sprint(12);
        // The second arrival's total is 180 + 500 + 200 + 200 + 100 = 1180 ms.
        fx.setSplit(1, 10, 500);
        fx.setSplit(2, 10, 200);
        fx.setSplit(3, 10, 200);
        fx.setSplit(4, 10, 100);
        // Queued in order: the first answers "Sobrepor?", the second answers the follow-up about
        // all tests.
        dlg.answerButton(MsgButton(first));
        dlg.answerButton(MsgButton(second));
        fx.recorder.recordTest();
        // The wording of the follow-up depends on the first answer.
        const QString secondText = first == Yes
            ? "Sobrepor todos os próximos Testes já existentes (os dados gravados anteriormente serão perdidos)?"
            : "Não sobrepor todos os próximos Testes já existentes?";
        QCOMPARE(dlg.texts(), QStringList({"Teste 12 já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)",
                                           secondText}));
        QCOMPARE(dlg.calls()[0].caption, QString("Atenção"));
        QCOMPARE(dlg.calls()[0].icon, MsgIcon::Question);
        // A third arrival is handled by the remembered choice, or asked again.
        dlg.clear();
        fx.sprint(12);
        // A No is queued only for the row where the question comes again, keeping the 1180 ms
        // evaluation.
        if (!thirdTimeAsked.isEmpty())
            dlg.answerButton(No);
        fx.recorder.recordTest();
        QCOMPARE(dlg.texts(), thirdTimeAsked);
        QVERIFY(fx.db->maval().findKey(12));
        QCOMPARE(fx.db->maval().fieldByName("Tempototal").asInteger(), storedTime);
        // Whatever the path, one evaluation with five split rows remains: replacing never leaves
        // duplicates.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 5);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM maval"), 1);
    }

    void invalidDateLoop_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("shown");
        // The date is shown day and month each two wide, then the four-digit year (2000 + year).
        QTest::newRow("31 April") << 31 << 4 << 5 << "31/ 4/2005";
        QTest::newRow("day 0") << 0 << 4 << 5 << " 0/ 4/2005";
        QTest::newRow("month 13") << 1 << 13 << 24 << " 1/13/2024";
    }
    void invalidDateLoop()
    {
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QString, shown);
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(5);
        fx.state.test.Day = quint8(day);
        fx.state.test.Month = quint8(month);
        fx.state.test.Year = quint8(year);
        // Three prompts: an impossible date typed, then a cancel, then a valid date. The cancel
        // makes the next prompt show an empty date.
        dlg.answerText("30/02/2005");
        dlg.answerCancel();
        dlg.answerText("01/05/2005");
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(dlg.calls().size(), 3);
        QCOMPARE(dlg.calls()[0].caption, QString("Teste 5"));
        QCOMPARE(dlg.calls()[0].text, "Data incorreta: " + shown + ".\rInforme uma data válida: ");
        QCOMPARE(dlg.calls()[1].text, QString("Data incorreta: 30/02/2005.\rInforme uma data válida: "));
        QCOMPARE(dlg.calls()[2].text, QString("Data incorreta: .\rInforme uma data válida: "));
        // The date comes from the third answer, read as day/month/year.
        QCOMPARE(fx.db->maval().fieldByName("Data").asDate(), QDate(2005, 5, 1));
    }

    void linkType_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("tipo");
        // 131 is stored as protocol 3 with type Telemetria, while 128 stays 128 with type Cabo.
        QTest::newRow("131") << 131 << 3 << "Telemetria";
        QTest::newRow("128") << 128 << 128 << "Cabo";
        QTest::newRow("3") << 3 << 3 << "Cabo";
    }
    void linkType()
    {
        QFETCH(int, byte);
        QFETCH(int, protocol);
        QFETCH(QString, tipo);
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(1);
        fx.state.test.Protocol = quint8(byte);
        fx.recorder.recordTest();
        QCOMPARE(fx.db->maval().fieldByName("ProtocoloN").asInteger(), protocol);
        QCOMPARE(fx.db->maval().fieldByName("Tipo").asString(), tipo);
        // The recording rewrites the buffer's Protocol in place as well.
        QCOMPARE(int(fx.state.test.Protocol), protocol);
        // Protocol 128 is not in the catalogue, so its description stays empty.
        QCOMPARE(fx.db->maval().fieldByName("ProtocoloD").asString(), QString(protocol == 3 ? "SPRINT 40M" : ""));
    }

    void missingSensorsGiveZeroRows()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(9);
        // A reaction time of 0 gives no Sequencia 0 row; the emptied entry 3 still gets a row,
        // with zero metres and time.
        fx.state.test.entries[0].Time = 0;
        fx.state.test.entries[3] = SensorEntry();
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=9"), 4);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=9 AND Sequencia=0"), 0);
        QCOMPARE(fx.count("SELECT Metros + Milisegundos FROM saval WHERE Avaliacao=9 AND Sequencia=3"), 0);
        // 2000 + 1000 + 1000: no reaction time and no split 3.
        QCOMPARE(fx.db->maval().fieldByName("Tempototal").asInteger(), 2000 + 1000 + 1000);
    }

    void noSplitsGivesTheThreeMessages()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(4);
        for (int i = 1; i <= 4; ++i)
            fx.state.test.entries[size_t(i)] = SensorEntry();
        fx.state.test.LastSensor = 0;
        QVERIFY(fx.recorder.recordTest());
        // Recording still succeeds; the third of its messages reports that fatigue is zeroed.
        QCOMPARE(dlg.calls().size(), 3);
        QCOMPARE(dlg.calls()[2].text, QString("Erro ao calcular Fadiga! Valor ficará zerado."));
        QCOMPARE(dlg.calls()[2].caption, QString("Erro - Teste 4"));
    }

    void accumulatedDivisionMessages()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(6);
        // splits 1 and 2 of the first run without time: the accumulated
        // division of split 2 fails
        fx.setSplit(1, 10, 0);
        // Both splits of run 1 have no time, so split 2's accumulated division has no time to
        // divide by.
        fx.setSplit(2, 10, 0);
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(dlg.texts().mid(0, 2), QStringList({"Erro ao calcular M/S! Valor ficará zerado.",
                                                     "Erro ao calcular Aceleração! Valor ficará zerado."}));
        QCOMPARE(dlg.calls()[0].caption, QString("Erro - Teste 6"));
        QCOMPARE(dlg.calls()[0].icon, MsgIcon::Warning);
        // The warnings do not stop the rows: all five are stored.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=6"), 5);
    }

    void athleteNotInCatalogue()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(8);
        fx.state.test.Athlete = 400;
        // An athlete number missing from the catalogue is kept, with a null name and age 0.
        QVERIFY(fx.recorder.recordTest());
        Table& m = fx.db->maval();
        QCOMPARE(m.fieldByName("AvaliadoN").asInteger(), 400);
        QVERIFY(m.fieldByName("AvaliadoNome").isNull());
        QCOMPARE(m.fieldByName("Avaliadoidade").asInteger(), 0);
    }

    void verifyQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("editorShown");
        QTest::addColumn<bool>("stopMarked");
        // Every answer stores the evaluation. Yes also opens the editor first, and Cancel also
        // marks a deferred stop.
        QTest::newRow("yes") << int(Yes) << true << false;
        QTest::newRow("no") << int(No) << false << false;
        QTest::newRow("cancel") << int(Cancel) << false << true;
    }
    void verifyQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, editorShown);
        QFETCH(bool, stopMarked);
        Fixture fx;
        ScriptedDialogs dlg;
        bool shown = false, marked = false;
        fx.recorder.confirmEachTest = true;
        // Runs before the save: maval is still in Edit state with the new evaluation's number. A
        // failed QCOMPARE here returns from the lambda only.
        fx.recorder.showEditor = [&](QWidget*) {
            shown = true;
            QCOMPARE(fx.db->maval().state(), DataState::Edit);
            QCOMPARE(fx.db->maval().fieldByName("Avaliacao").asInteger(), 3);
        };
        fx.recorder.setDeferredStop = [&] { marked = true; };
        fx.sprint(3);
        dlg.answerButton(MsgButton(answer));
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(dlg.texts(), QStringList{"Deseja verificar os dados antes de salvar?"});
        QCOMPARE(dlg.calls()[0].buttons, int(Yes | No | Cancel));
        QCOMPARE(shown, editorShown);
        QCOMPARE(marked, stopMarked);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM maval WHERE Avaliacao=3"), 1);
    }

    // The spreadsheet's criteria may hide the stored evaluation: it is still
    // found and replaced, and the filter stays on afterwards.
    void duplicateHiddenByTheFilter()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        Table& m = fx.db->maval();
        const int tempo = m.def().indexOf("Tempototal");
        // Hides evaluations of 5000 ms or more, so the stored 6180 ms evaluation cannot be found
        // through the table.
        m.setFilterFunc([tempo](const Record& r) { return r.at(tempo).toInt() < 5000; });
        m.setFiltered(true);
        QVERIFY(!m.findKey(12));
        fx.sprint(12);
        fx.setSplit(1, 10, 500);
        fx.setSplit(2, 10, 200);
        fx.setSplit(3, 10, 200);
        fx.setSplit(4, 10, 100);
        // Yes replaces this one; No declines replacing all.
        dlg.answerButton(Yes);
        dlg.answerButton(No);
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(dlg.texts().value(0), QString("Teste 12 já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)"));
        QCOMPARE(fx.count("SELECT Tempototal FROM maval WHERE Avaliacao=12"), 1180);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 5);
        QVERIFY(m.filtered());
        // The replacement takes 1180 ms, so it passes the filter and is visible again.
        QVERIFY(m.findKey(12));
    }

    void failureMidwayKeepsTheOldEvaluation()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        QVERIFY(refuseThirdSplit(fx.db->store()));
        // Replacing without asking, so the failure comes from the trigger and not from a dialog.
        fx.flags.OverwriteAll = true;
        fx.sprint(12);
        // The new split 1 takes 700 ms, so a partly applied write would show in the Milisegundos
        // check.
        fx.setSplit(1, 10, 700);
        QVERIFY_THROWS_EXCEPTION(DatasetError, fx.recorder.recordTest());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 5);
        QCOMPARE(fx.count("SELECT Milisegundos FROM saval WHERE Avaliacao=12 AND Sequencia=1"), 2000);
        QCOMPARE(fx.count("SELECT Tempototal FROM maval WHERE Avaliacao=12"), 6180);
        // the tables follow the store again
        QVERIFY(fx.db->maval().findKey(12));
        // After the rollback the tables hold the old evaluation again, back in Browse state.
        QCOMPARE(fx.db->saval().recordCount(), 5);
        QCOMPARE(fx.db->maval().state(), DataState::Browse);
    }

    // Split rows of that number left in saval without their evaluation
    // count in its totals, as when the totals are read from the store.
    void splitsLeftWithoutTheirEvaluationCount()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        QSqlQuery q(fx.db->store().db());
        // A stray row of 30 m and 4000 ms at Sequencia 9, written straight to the store.
        QVERIFY(q.exec("INSERT INTO saval (Avaliacao, Sequencia, Metros, Milisegundos, Ms, Aceleracao) "
                       "VALUES (12, 9, 30, 4000, 7.5, 1.0)"));
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 6);
        // 40 + 30 = 70 m, and 6180 + 4000 = 10180 ms. The stray row also makes the count 6 split
        // rows.
        QCOMPARE(fx.count("SELECT Distanciatotal FROM maval WHERE Avaliacao=12"), 70);
        QCOMPARE(fx.count("SELECT Tempototal FROM maval WHERE Avaliacao=12"), 10180);
        QCOMPARE(fx.count("SELECT Qtdcorridas FROM maval WHERE Avaliacao=12"), 3);
    }

    // The totals are figured from the splits as written, not read back:
    // every stored figure equals what RecalcAggregates makes of the stored
    // rows, for a long test with uneven runs, failed divisions and a
    // missing sensor.
    void totalsEqualThoseOfTheStoredSplits()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        fx.sprint(31);
        TestBuffer& t = fx.state.test;
        // Seven splits per run, so the 500 splits end in an uneven last run.
        t.IntervalsPerRun = 7;
        for (int i = 1; i <= 500; ++i)
            fx.setSplit(i, 5 + i % 11, i % 37 == 0 ? 0 : 700 + (i * 7919) % 1301, 0.37 * (i % 5) - 0.6);
        // Split 250 is emptied to stand for a missing sensor.
        t.entries[250] = SensorEntry();
        t.LastSensor = 500;
        QVERIFY(fx.recorder.recordTest());
        const QStringList shown = dlg.texts();

        EvaluationTables other(fx.home.path());
        Table& m = other.maval();
        QVERIFY(m.findKey(31));
        // The reaction row plus 500 split rows.
        QCOMPARE(other.saval().recordCount(), 501);
        // Every maval field is snapshotted before recalcAggregates overwrites it from the stored
        // splits.
        QVector<QVariant> stored;
        for (int i = 0; i < m.fieldCount(); ++i)
            stored << m.field(i).value();
        dlg.clear();
        const QList<metrics::Warning> warnings = metrics::recalcAggregates(m, other.saval());
        QVERIFY(m.findKey(31));
        for (int i = 0; i < m.fieldCount(); ++i)
            QVERIFY2(m.field(i).value() == stored[i], qPrintable(m.field(i).def().name));
        // The recording showed the split warnings, then these.
        QStringList again;
        for (const metrics::Warning& w : warnings)
            again << w.text;
        QVERIFY(shown.size() >= again.size());
        // The last dialogs the recording showed must be exactly the recalculation's warnings, in
        // the same order.
        QCOMPARE(shown.mid(shown.size() - again.size()), again);
    }

    // The journal rows of a test leave once it is stored, and stay when its
    // transaction rolls back.
    void journalRowsGoWithTheRecording()
    {
        Fixture fx;
        ScriptedDialogs dlg;
        CaptureJournal journal(fx.db->store());
        fx.recorder.journal = &journal;
        const uchar bytes[] = {0, 0, 0, 16, 0, 0};
        // Three journal rows of the same bytes stand for the test's captured messages.
        for (int i = 1; i <= 3; ++i)
            journal.append(i, bytes);
        fx.sprint(12);
        QVERIFY(refuseThirdSplit(fx.db->store()));
        QVERIFY_THROWS_EXCEPTION(DatasetError, fx.recorder.recordTest());
        // The rollback also kept the journal rows.
        QCOMPARE(int(journal.entries().size()), 3);
        QVERIFY(acceptSplitsAgain(fx.db->store()));
        QVERIFY(fx.recorder.recordTest());
        QVERIFY(journal.isEmpty());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 5);
    }

    // Another program adds athlete 9 and stores evaluation 45003 after the
    // tables were opened: recording sees both in the store as it is now.
    void rowsWrittenByAnotherProgramAreSeen()
    {
        Fixture fx;
        // Written through a separate process after the fixture's tables were opened, so the
        // recorder must read the store as it is now.
        QVERIFY(runStoreWriter(fx.home.path(), {"athlete", "9", "ANA SOUZA"}));
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "45003", "9"}));

        ScriptedDialogs dlg;
        fx.sprint(45002);
        fx.state.test.Athlete = 9;
        QVERIFY(fx.recorder.recordTest());
        QVERIFY(dlg.calls().isEmpty());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM maval WHERE Avaliacao=45002 AND AvaliadoNome='ANA SOUZA'"), 1);

        // Its number taken by the other program: the question, then the
        // evaluation replaced whole.
        dlg.answerButton(Yes);
        // Yes replaces the other program's evaluation; No declines replacing all.
        dlg.answerButton(No);
        fx.sprint(45003);
        QVERIFY(fx.recorder.recordTest());
        QCOMPARE(dlg.texts().first(),
                 QStringLiteral("Teste 45003 já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=45003"), 5);
        // The replacement carries this recording's athlete 7, not the other program's athlete 9.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM maval WHERE Avaliacao=45003 AND AvaliadoN=7"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=45003 AND Milisegundos>1500 AND Milisegundos<1504"), 0);
    }

    // Another program holds the store's write lock for 12 s while a test
    // ends: the test is not dropped. Trying again stores it once the lock is
    // gone; declining keeps it (with its journal rows) for the next start.
    void storeHeldByAnotherProgram_data()
    {
        QTest::addColumn<bool>("tryAgain");
        QTest::newRow("try again") << true;
        QTest::newRow("later") << false;
    }

    void storeHeldByAnotherProgram()
    {
        // The helper holds a SQLite file lock, which has no meaning for a server store.
        if (serverRun())
            QSKIP("a SQLite write lock held by another program");
        QFETCH(bool, tryAgain);
        Fixture fx;
        CaptureJournal journal(fx.db->store());
        fx.recorder.journal = &journal;
        bool stopMarked = false;
        fx.recorder.setDeferredStop = [&] { stopMarked = true; };
        const uchar bytes[] = {0, 0, 0, 16, 0, 0};
        journal.append(1, bytes);
        fx.sprint(45);

        QProcess holder;
        // The holder keeps the lock for 12000 ms.
        holder.start(helperPath(STORE_HOLDER), {fx.db->store().fileName(), QStringLiteral("12000")});
        QVERIFY(holder.waitForStarted(10000));
        QByteArray said;
        // Stops waiting once the holder says "locked" or has exited; the next check tells the two
        // apart.
        QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput(), said.contains("locked")
                                  || holder.state() == QProcess::NotRunning), 20000);
        QVERIFY2(holder.state() == QProcess::Running, said.constData());

        ScriptedDialogs dlg;
        int asked = 0;
        // Every dialog except the retry question is answered Ok; the retry question gets the row's
        // answer.
        dlg.fallback = [&](const DialogCall& c) -> QVariant {
            if (!c.text.contains(QStringLiteral("Tentar gravar novamente")))
                return int(Ok);
            ++asked;
            return int(tryAgain ? Yes : No);
        };
        // Returns true only when the test ends up stored, which here means after a retry.
        QCOMPARE(fx.recorder.recordTestOrKeep(), tryAgain);
        QVERIFY(asked >= 1);
        QVERIFY2(dlg.calls().first().text.startsWith(QStringLiteral("O teste 45 não foi gravado: ")),
                 qPrintable(dlg.calls().first().text));
        QCOMPARE(dlg.calls().first().caption, QStringLiteral("Atenção"));
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY((said + holder.readAllStandardOutput()).contains("released"));
        if (tryAgain) {
            QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=45"), 5);
            QVERIFY(journal.isEmpty());
            QVERIFY(!fx.state.KeptForRetry);
        } else {
            QCOMPARE(fx.count("SELECT COUNT(*) FROM maval WHERE Avaliacao=45"), 0);
            QCOMPARE(int(journal.entries().size()), 1);
            // A declined retry keeps the test and its journal row for the next start and marks a
            // deferred stop.
            QVERIFY(fx.state.KeptForRetry);
            QVERIFY(stopMarked);
        }
    }

    // While "Teste N já existe! Sobrepor?" waits for the coach, the store is
    // not locked: another program writes at once.
    void noLockWhileTheQuestionIsOpen()
    {
        if (serverRun())
            QSKIP("a SQLite write lock held by another program");
        Fixture fx;
        fx.sprint(12);
        QVERIFY(fx.recorder.recordTest());
        fx.sprint(12);
        ScriptedDialogs dlg;
        bool otherWrote = false;
        dlg.fallback = [&](const DialogCall& c) -> QVariant {
            if (c.text.contains(QStringLiteral("já existe"))) {
                // Another program takes the write lock (and lets it go).
                QProcess other;
                // The helper waits up to 30 s for the lock, but startHolder gives up after 20 s. A
                // true here therefore means the write lock was free while the question was open.
                otherWrote = startHolder(other, fx.db->store().fileName(), 0) && other.waitForFinished(10000)
                             && other.exitCode() == 0;
                return int(Yes);
            }
            // No to the follow-up about replacing all.
            return int(No);
        };
        QVERIFY(fx.recorder.recordTest());
        QVERIFY2(otherWrote, "the other program could not write while the question was open");
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao=12"), 5);
    }

    // Another program holds the store's write lock during a capture: the
    // window's thread is never held long (the recording waits a moment and
    // tries again later), the status line says why within a second, and
    // the tests are stored once the lock goes, in order, without a question.
    void captureWaitsForAnotherProgramsLock()
    {
        if (serverRun())
            QSKIP("a SQLite write lock held by another program");
        Fixture fx;
        // The process id makes the shared names private to this run.
        const CaptureNames names = captureNames("-reclock" + QByteArray::number(::getpid()));
        // Stands in the service's place: it writes into the block that the poll reads.
        ServiceBlock service(names);
        QVERIFY(service.open());
        CaptureJournal journal(fx.db->store());
        fx.recorder.journal = &journal;
        PollUi ui(fx.state, fx.recorder);
        MessageHandler handler(fx.state, ui);
        tmap block(names);
        block.Create(true);
        IdlePoll poll(block, handler, ui);
        poll.setJournal(&journal);
        ScriptedDialogs dlg;
        fx.state.resetTestBuffer();
        fx.state.NewTest = true;

        QProcess holder;
        // The lock is taken before any message is written, and the holder keeps it for 4000 ms.
        QVERIFY(startHolder(holder, fx.db->store().fileName(), 4000));
        for (int n : {61, 62, 63}) {
            TestHeader h{n, 3, 1, 3, 24, 1, 2, 7};
            // The last split differs by test (1000 + n ms), so each test's rows are distinct.
            const std::vector<RecordSpec> records{{0, 0, 180}, {1, 10, 2000}, {2, 10, 1000 + n}};
            const std::vector<QByteArray> messages{encodeControlMessage(NewTestMessage), encodeDataMessage(h, records),
                                                   encodeControlMessage(EndOfTestMessage)};
            for (const QByteArray& m : messages)
                QVERIFY(service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size())));
        }
        // An interval of 0 runs one poll step on every pass of the event loop.
        QTimer pollTimer;
        pollTimer.setInterval(0);
        QObject::connect(&pollTimer, &QTimer::timeout, [&] { poll.step(true); });
        QElapsedTimer sinceBeat;
        qint64 longestGap = 0;
        // Fires every 10 ms. The longest gap between beats is the longest time the event loop was
        // held.
        QTimer beat;
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceBeat.restart());
        });
        sinceBeat.start();
        beat.start();
        pollTimer.start();

        QTRY_VERIFY_WITH_TIMEOUT(ui.sawBusy, 3000);
        QVERIFY(holder.state() == QProcess::Running);
        // Nothing is stored while the holder still has the lock.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM maval"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(holder.state() == QProcess::NotRunning, 30000);
        // The three tests are stored in arrival order once the lock goes.
        QTRY_COMPARE_WITH_TIMEOUT(ui.recorded, (QList<int>{61, 62, 63}), 20000);
        pollTimer.stop();
        beat.stop();
        QVERIFY2(dlg.calls().isEmpty(), qPrintable(dlg.texts().join(u'|')));
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        QVERIFY(!ui.status.contains(storeBusyStatus()));
        // Three tests, each with a reaction row and two split rows.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM saval WHERE Avaliacao IN (61, 62, 63)"), 9);
        QVERIFY(journal.isEmpty());
        // The window's thread waited at most a moment at a time.
        QVERIFY2(longestGap < 2000, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
        qInfo("longest stand-still of the event loop during the lock: %lld ms", longestGap);
    }
};

// QTEST_MAIN, not the GUI-less variant the capture tests use.
QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
