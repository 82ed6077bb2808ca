// The message handler: assembling a test in the test buffer, its figures,
// the scale, the split-length questions, the control messages and the
// messages that break the service's contract.
#include "FakeCaptureUi.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "common/ScriptedDialogs.h"
#include <QTest>
#include <memory>

using namespace zarnel;
using zarnel::test::FakeCaptureUi;

namespace {
// Expected dialog captions; the comparisons are exact, so the texts must match the handler's
// captions character for character.
const QString kFirstTitle = QStringLiteral("Metros da primeira parcial (Ou 0 para definir depois):");
const QString kOtherTitle = QStringLiteral("Metros das parciais restantes (Ou 0 para definir depois) :");

// The fixed date 14/3/24, group 2 and athlete 17 are the values checked by
// firstDataMessageOpensTheTest.
TestHeader header(int test, int intervals = 4, int protocol = 3)
{
    TestHeader h;
    h.testNumber = test;
    h.protocol = protocol;
    h.day = 14;
    h.month = 3;
    h.year = 24;
    h.group = 2;
    h.intervalsPerRun = intervals;
    h.athlete = 17;
    return h;
}
} // namespace

class HandlerTests : public QObject {
    Q_OBJECT

    std::unique_ptr<CaptureState> state;
    std::unique_ptr<FakeCaptureUi> ui;
    std::unique_ptr<MessageHandler> handler;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // The bytes are passed as a pointer-and-size view of m, which stays alive for the whole call.
    void send(const QByteArray& m)
    {
        handler->handleMessage({reinterpret_cast<const uchar*>(m.constData()), std::size_t(m.size())});
    }
    void sendData(const TestHeader& h, std::vector<RecordSpec> records) { send(encodeDataMessage(h, records)); }
    void sendControl(int type) { send(encodeControlMessage(type)); }
    // Indexed by sensor number, so entry(0) is the reaction-time slot.
    const SensorEntry& entry(int s) const { return state->test.entries[std::size_t(s)]; }

private slots:
    void init()
    {
        state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        state->NewTest = true; // as a capture start leaves it
        ui = std::make_unique<FakeCaptureUi>(*state);
        handler = std::make_unique<MessageHandler>(*state, *ui);
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    // The handler and the UI were built on references to *state, so they are destroyed before the
    // state.
    void cleanup()
    {
        handler.reset();
        ui.reset();
        dialogs.reset();
        state.reset();
    }

    // A reset gives back the initial scale of 9 m/s, and 9 × 3.6 = 32.4 km/h, whatever scale the
    // state had before.
    void resetGivesTheInitialScale()
    {
        state->MsMax = 64;
        state->test.TestNumber = 5;
        state->TestPending = true;
        state->resetTestBuffer();
        QCOMPARE(state->MsMax, 9.0f);
        QCOMPARE(state->KmhMax, float(32.4));
        QCOMPARE(state->test.TestNumber, 0);
        QVERIFY(!state->TestPending);
    }

    void firstDataMessageOpensTheTest()
    {
        // Protocol 131 with no records checks that the header alone opens the test.
        sendData(header(12, 4, 131), {});
        const TestBuffer& t = state->test;
        QCOMPARE(t.TestNumber, 12);
        QCOMPARE(int(t.Protocol), 131);
        QCOMPARE((QList<int>{t.Day, t.Month, t.Year, t.Group, t.IntervalsPerRun, t.Athlete}),
                 (QList<int>{14, 3, 24, 2, 4, 17}));
        QVERIFY(state->TestPending);
        QVERIFY(!state->NewTest);
        QVERIFY(!state->Busy);
        // L = 16: no records, yet the graphs are redrawn (with nothing to draw).
        QCOMPARE(int(t.LastSensor), 0);
        QCOMPARE(ui->events, (QStringList{"graph", "progress 12", "refresh"}));
        QCOMPARE(ui->status, QStringLiteral(" - Processando Teste: 12"));
    }

    // Only the first header of a test is taken: number, athlete and intervals stay 12, 17 and 4,
    // yet the second message's record still lands (last sensor 2) and each message reports
    // progress again.
    void laterHeadersAreIgnored()
    {
        sendData(header(12), {{1, 10, 2000}});
        TestHeader other = header(99, 1, 8);
        other.athlete = 5;
        sendData(other, {{2, 10, 1000}});
        QCOMPARE(state->test.TestNumber, 12);
        QCOMPARE(int(state->test.Athlete), 17);
        QCOMPARE(int(state->test.IntervalsPerRun), 4);
        QCOMPARE(int(state->test.LastSensor), 2);
        QCOMPARE(ui->events.count(QStringLiteral("progress 12")), 2);
    }

    // Test number 0 is treated as no test number, so neither progress nor a status text is shown.
    void testNumberZeroShowsNoProgress()
    {
        sendData(header(0), {{1, 10, 2000}});
        QVERIFY(!ui->events.join(u',').contains(QStringLiteral("progress")));
        QVERIFY(ui->status.isEmpty());
    }

    // Sensor 0 with 0 metres is the reaction time: it is stored as it is and, although its metres
    // are 0, no length question is asked.
    void reactionTimeIsStoredWithoutQuestion()
    {
        sendData(header(12), {{0, 0, 187}});
        QCOMPARE(entry(0).Time, 187);
        QCOMPARE(entry(0).Speed, 0.0);
        QCOMPARE(entry(0).Acceleration, 0.0);
        QVERIFY(dialogs->calls().isEmpty());
    }

    // With 2 intervals per run, sensor 1 gives 10 m / 2 s = 5 m/s and 5 / 2 s = 2.5 m/s²; sensor 2
    // gives 10 m / 1 s = 10 m/s and (10 − 5) / 1 s = 5; sensor 3 starts a new run from rest, so it
    // repeats the first pair.
    void speedsAndAccelerationsFollowTheRuns()
    {
        sendData(header(12, 2), {{1, 10, 2000}, {2, 10, 1000}});
        sendData(header(12, 2), {{3, 10, 2000}, {4, 10, 1000}});
        const double speed[] = {5, 10, 5, 10}, acc[] = {2.5, 5, 2.5, 5};
        for (int s = 1; s <= 4; ++s) {
            QCOMPARE(int(entry(s).Sensor), s);
            QCOMPARE(entry(s).Speed, speed[s - 1]);
            QCOMPARE(entry(s).SpeedKmh, 3.6 * speed[s - 1]);
            QCOMPARE(entry(s).Acceleration, acc[s - 1]);
        }
        QCOMPARE(int(state->test.LastSensor), 4);
    }

    // A split time of 0 must give zero speed and acceleration instead of a division by zero.
    void zeroTimeGivesZeroFigures()
    {
        sendData(header(12), {{1, 10, 0}});
        QCOMPARE(entry(1).Speed, 0.0);
        QCOMPARE(entry(1).Acceleration, 0.0);
    }

    // Within one message, the later record for sensor 1 wins: 20 m / 2 s = 10 m/s.
    void laterRecordReplacesEarlier()
    {
        sendData(header(12), {{1, 10, 2000}, {1, 20, 2000}});
        QCOMPARE(int(entry(1).Metres), 20);
        QCOMPARE(entry(1).Speed, 10.0);
    }

    // The scale steps through 9, 16, 32 and 64 m/s and never shrinks within a test: 10 moves it to
    // 16, 17 to 32, 40 to 64, and speeds above 64 leave it at 64.
    void scaleGrowsInSteps_data()
    {
        QTest::addColumn<QList<int>>("metres"); // over 1000 ms each: the speed in m/s
        QTest::addColumn<float>("msMax");
        QTest::newRow("9 keeps 9") << QList<int>{9} << 9.0f;
        QTest::newRow("10 -> 16") << QList<int>{10} << 16.0f;
        QTest::newRow("10 then 8 stays 16") << QList<int>{10, 8} << 16.0f;
        QTest::newRow("10 then 40 -> 64") << QList<int>{10, 40} << 64.0f;
        QTest::newRow("17 -> 32") << QList<int>{17} << 32.0f;
        QTest::newRow("above 64 stays 64") << QList<int>{100, 200} << 64.0f;
    }

    void scaleGrowsInSteps()
    {
        QFETCH(QList<int>, metres);
        QFETCH(float, msMax);
        int s = 1;
        for (int m : metres)
            sendData(header(12, 10), {{s++, m, 1000}});
        QCOMPARE(state->MsMax, msMax);
        QCOMPARE(state->KmhMax, float(3.6 * double(msMax)));
    }

    // 19 m / 2 s = 9.5 m/s, just above 9, moves the scale to 16 m/s (16 × 3.6 = 57.6 km/h); ending
    // the test with control 2 resets it to 9.
    void scaleExampleNinePointFive()
    {
        sendData(header(12, 10), {{1, 19, 2000}}); // 9.5 m/s
        QCOMPARE(state->MsMax, 16.0f);
        QCOMPARE(state->KmhMax, float(57.6));
        sendControl(2);
        QCOMPARE(state->MsMax, 9.0f);
    }

    // Sensor 3 arrives with 0 metres, so both questions are asked: 10 is stored for the first
    // split and 8 for the others, giving sensor 3 a speed of 8 m/s; MetresAskedFor then holds test
    // 12.
    void splitLengthsAskedOncePerTest()
    {
        dialogs->answerText(QStringLiteral("10"));
        dialogs->answerText(QStringLiteral("8"));
        sendData(header(12), {{1, 10, 2000}, {3, 0, 1000}});
        QCOMPARE(dialogs->calls().size(), 2);
        const DialogCall& a = dialogs->calls()[0];
        const DialogCall& b = dialogs->calls()[1];
        QCOMPARE(a.kind, DialogCall::Input);
        QCOMPARE(a.caption, kFirstTitle);
        QCOMPARE(a.text, QStringLiteral("Avaliação N.12"));
        QCOMPARE(a.defaultText, QString());
        QCOMPARE(b.caption, kOtherTitle);
        QCOMPARE(b.text, QStringLiteral("Avaliação N.12"));
        QCOMPARE(int(entry(3).Metres), 8);
        QCOMPARE(entry(3).Speed, 8.0);
        QCOMPARE(state->MetresAskedFor, 12);

        // The same test asks no more; sensor 1 takes the first answer.
        sendData(header(12), {{1, 0, 2000}, {2, 0, 1000}});
        QCOMPARE(dialogs->calls().size(), 2);
        QCOMPARE(int(entry(1).Metres), 10);
        QCOMPARE(int(entry(2).Metres), 8);

        // The next test asks again.
        sendControl(2);
        QCOMPARE(state->MetresAskedFor, 0);
        sendData(header(13), {{1, 0, 2000}});
        QCOMPARE(dialogs->calls().size(), 4);
        QCOMPARE(dialogs->calls()[2].text, QStringLiteral("Avaliação N.13"));
    }

    // Each row gives the queued answers, the expected first-split metres and the expected number
    // of dialogs.
    void splitLengthAnswers_data()
    {
        QTest::addColumn<QStringList>("answers"); // "<cancel>" cancels
        QTest::addColumn<int>("metres");
        QTest::addColumn<int>("calls");
        QTest::newRow("number") << QStringList{"12", "35"} << 12 << 2;
        QTest::newRow("spaces around") << QStringList{" 12 ", "0"} << 12 << 2;
        QTest::newRow("not a number") << QStringList{"dez", "0"} << 0 << 2;
        QTest::newRow("empty") << QStringList{"", ""} << 0 << 2;
        QTest::newRow("cancelled") << QStringList{"<cancel>", "<cancel>"} << 0 << 2;
        // Negative answers are rejected and the question is asked again, which brings the count to
        // four dialogs before 7 is accepted.
        QTest::newRow("negative asked again") << QStringList{"-5", "-1", "7", "0"} << 7 << 4;
        QTest::newRow("too large for the field asked again") << QStringList{"70000", "9", "0"} << 9 << 3;
    }

    void splitLengthAnswers()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, metres);
        QFETCH(int, calls);
        for (const QString& a : answers) {
            if (a == u"<cancel>")
                dialogs->answerCancel();
            else
                dialogs->answerText(a);
        }
        // A single zero-metre record over 1000 ms, so the expected speed in m/s equals the
        // accepted metres.
        sendData(header(12), {{1, 0, 1000}});
        QCOMPARE(dialogs->calls().size(), calls);
        QCOMPARE(int(entry(1).Metres), metres);
        QCOMPARE(state->FirstSplitMetres, metres);
        QCOMPARE(entry(1).Speed, double(metres));
    }

    // A control 1 before the data does not stop the test from being recorded when control 2
    // arrives.
    void endOfTestRecordsAndResets()
    {
        sendControl(1);
        sendData(header(12, 2), {{0, 0, 180}, {1, 10, 2000}, {2, 10, 1000}});
        ui->events.clear();
        sendControl(2);
        QCOMPARE(ui->events, (QStringList{"graph", "record 12", "refresh"}));
        QCOMPARE(ui->recorded.size(), std::size_t(1));
        const auto& r = ui->recorded[0];
        // busy is captured while recording, so it shows that the handler holds Busy for the whole
        // recording.
        QVERIFY(r.busy); // no message may be taken while recording
        QCOMPARE(r.lastSensor, 2);
        QCOMPARE(r.entries[0].Time, 180);
        QCOMPARE(r.entries[2].Speed, 10.0);
        QCOMPARE(state->test.TestNumber, 0);
        QVERIFY(!state->TestPending);
        QVERIFY(state->NewTest);
        QVERIFY(!state->Busy);
    }

    // Even with nothing pending, an end clears the test number and MetresAskedFor, so the next
    // test asks its questions again.
    void endWithoutPendingRecordsNothing()
    {
        state->test.TestNumber = 44;
        state->MetresAskedFor = 44;
        sendControl(2);
        QVERIFY(ui->recorded.empty());
        QCOMPARE(state->test.TestNumber, 0);
        QCOMPARE(state->MetresAskedFor, 0);
    }

    // Control 3 drops the pending test without recording it and leaves the state ready for a new
    // test.
    void discardDropsTheTest()
    {
        sendData(header(12), {{1, 10, 2000}});
        sendControl(3);
        QVERIFY(ui->recorded.empty());
        QCOMPARE(state->test.TestNumber, 0);
        QCOMPARE(int(state->test.LastSensor), 0);
        QVERIFY(!state->TestPending);
        QVERIFY(state->NewTest);
    }

    // A new test number while test 12 is pending replaces test 12 without recording it, and sensor
    // 2's old time is cleared.
    void newTestOverwritesAPendingOne()
    {
        sendData(header(12), {{1, 10, 2000}, {2, 10, 1000}});
        sendControl(1);
        sendData(header(13), {{1, 10, 1000}});
        QVERIFY(ui->recorded.empty());
        QCOMPARE(state->test.TestNumber, 13);
        QCOMPARE(int(state->test.LastSensor), 1);
        QCOMPARE(entry(2).Time, 0);
    }

    // Types 4, 7 and 255 only redraw the graph; the buffer is compared byte for byte to prove it
    // is untouched.
    void otherTypesOnlyShowTheGraph()
    {
        sendData(header(12), {{1, 10, 2000}});
        ui->events.clear();
        const QByteArray before(reinterpret_cast<const char*>(&state->test), sizeof(TestBuffer));
        for (int type : {4, 7, 255})
            sendControl(type);
        QCOMPARE(ui->events, (QStringList{"graph", "graph", "graph"}));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&state->test), sizeof(TestBuffer)), before);
        QVERIFY(state->TestPending);
    }

    // Setting the mark during the recording makes the handler, once the message is done, clear the
    // mark and then stop, with Busy already released.
    void deferredStopAfterTheMessage()
    {
        // The recording sets the mark (the user cancelled its question).
        ui->onRecord = [&] { ui->deferredStop = true; };
        sendData(header(12), {{1, 10, 2000}});
        sendControl(2);
        QCOMPARE(ui->events.mid(ui->events.size() - 2), (QStringList{"clear mark", "stop"}));
        QVERIFY(!ui->busyAtStop);
        QVERIFY(!ui->deferredStop);
        // Cleared: the next message stops nothing.
        sendControl(7);
        QCOMPARE(ui->events.count(QStringLiteral("stop")), 1);
    }

    // The exception reaches the caller, yet Busy is cleared and the test stays in the buffer.
    void failedRecordingClearsBusy()
    {
        ui->onRecord = [] { throw std::runtime_error("database is locked"); };
        sendData(header(12), {{1, 10, 2000}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, sendControl(2));
        QVERIFY(!state->Busy);
        // The test is not lost: still pending for the stop or the close.
        QVERIFY(state->TestPending);
        QCOMPARE(state->test.TestNumber, 12);
    }

    // 3000 is the highest sensor kept; 3001 and 65535 are dropped, yet the record for sensor 2
    // after them is still stored, so a dropped record does not end the message.
    void sensorAboveTheBufferIsDropped()
    {
        sendData(header(12, 4, 8), {{3000, 10, 1000}, {3001, 10, 1000}, {65535, 10, 1000}, {2, 10, 1000}});
        QCOMPARE(int(state->test.LastSensor), 3000);
        QCOMPARE(int(entry(3000).Sensor), 3000);
        QCOMPARE(int(entry(2).Sensor), 2);
    }

    // With 0 intervals per run the value is stored as 1, so sensor 2 starts from rest: 10 m / 1 s
    // = 10 m/s and 10 / 1 s = 10 m/s².
    void zeroIntervalsPerRunCountAsOne()
    {
        sendData(header(12, 0), {{1, 10, 2000}, {2, 10, 1000}});
        QCOMPARE(int(state->test.IntervalsPerRun), 1);
        // Every split starts a run from rest.
        QCOMPARE(entry(2).Acceleration, 10.0);
    }

    void oversizeLengthReadsOnlyTheSlot()
    {
        // A full slot of records for sensors 1..256 whose length claims more.
        std::vector<RecordSpec> records;
        for (int s = 1; s <= 256; ++s)
            records.push_back({s, 10, 1000});
        QByteArray m = encodeDataMessage(header(12, 10, 8), records);
        // Overwrites bytes 3 and 4 of the encoded message with 0xff; the handler must still store
        // the 256 records, up to sensor 256.
        m[3] = char(0xff);
        m[4] = char(0xff);
        send(m);
        QCOMPARE(int(state->test.LastSensor), 256);
        QCOMPARE(entry(256).Speed, 10.0);
    }
};

int runHandlerTests(int argc, char** argv)
{
    HandlerTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_handler.moc"
