// The journal of taken messages: plix stopped at any point of a test and
// started again (a fresh handler, poll and journal on the same store and
// block) goes on with the test as if nothing happened.
#include "CaptureJournal.h"
#include "CaptureTestNames.h"
#include "FakeCaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "ServiceBlock.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "tmap.h"
#include <QTest>
#include <memory>

using namespace zarnel;
using zarnel::test::FakeCaptureUi;

namespace {

// One run of plix's capture path; destroying it is plix dying: nothing of
// it is finished or cleaned up but what was already in the store.
struct CapturePath {
    explicit CapturePath(const QString& folder, const CaptureNames& names)
        : tables(folder, false), journal(tables.store()), block(names)
    {
        state.resetTestBuffer();
        block.Create(true);
        poll.setJournal(&journal);
    }
    EvaluationTables tables;
    CaptureJournal journal;
    CaptureState state;
    FakeCaptureUi ui{state};
    MessageHandler handler{state, ui};
    tmap block;
    IdlePoll poll{block, handler, ui};
};

std::vector<QByteArray> oneTest(int number)
{
    const TestHeader h{number, 3, 12, 3, 24, 1, 2, 7};
    const std::vector<RecordSpec> first{{0, 0, 170}, {1, 10, 2000}, {2, 10, 1000}};
    const std::vector<RecordSpec> second{{3, 10, 2000}, {4, 10, 1000}};
    return {encodeControlMessage(NewTestMessage), encodeDataMessage(h, first), encodeDataMessage(h, second),
            encodeControlMessage(EndOfTestMessage)};
}

void send(ServiceBlock& service, const std::vector<QByteArray>& messages)
{
    for (const QByteArray& m : messages)
        QVERIFY(service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size())));
}

// Steps until nothing waits.
void drain(CapturePath& p)
{
    while (p.poll.step(true)) {
    }
}

} // namespace

class JournalTests : public QObject {
    Q_OBJECT

    CaptureNames names;
    std::unique_ptr<zarnel::test::TestHome> home;
    std::unique_ptr<ServiceBlock> service;

private slots:
    void init()
    {
        names = zarnel::test::privateNames();
        home = std::make_unique<zarnel::test::TestHome>();
        service = std::make_unique<ServiceBlock>(names);
        QVERIFY(service->open());
    }
    void cleanup()
    {
        service.reset();
        home.reset();
    }

    void testSurvivesARestartAtEveryMessage_data()
    {
        QTest::addColumn<int>("takenBeforeCrash");
        QTest::addColumn<bool>("crashBeforeTakeOut");
        for (int k = 0; k <= 4; ++k)
            QTest::addRow("%d messages taken", k) << k << false;
        // Journalled, then plix died before the message left the ring.
        QTest::newRow("first data journalled, still in the ring") << 1 << true;
        QTest::newRow("second data journalled, still in the ring") << 2 << true;
    }

    void testSurvivesARestartAtEveryMessage()
    {
        QFETCH(int, takenBeforeCrash);
        QFETCH(bool, crashBeforeTakeOut);
        send(*service, oneTest(7));
        std::vector<zarnel::test::RecordedTest> recorded;
        {
            CapturePath first(home->path(), names);
            for (int k = 0; k < takenBeforeCrash; ++k)
                QVERIFY(first.poll.step(true));
            if (crashBeforeTakeOut) {
                // The next message is journalled; then the crash.
                CaptureHeader* h = first.block.Header();
                MessageCopy c;
                copyMessage(first.block.Slot(loadField(h->ReadIndex)), c);
                first.journal.append(loadField(h->ReadIndex), c.message());
            }
            recorded = first.ui.recorded;
        }
        CapturePath second(home->path(), names);
        second.poll.resume();
        drain(second);
        for (const auto& r : second.ui.recorded)
            recorded.push_back(r);

        QCOMPARE(int(recorded.size()), 1);
        const zarnel::test::RecordedTest& r = recorded.front();
        QCOMPARE(r.testNumber, 7);
        QCOMPARE(r.lastSensor, 4);
        QCOMPARE(r.entries[0].Time, 170);
        for (int s = 1; s <= 4; ++s) {
            QCOMPARE(int(r.entries[size_t(s)].Metres), 10);
            QCOMPARE(r.entries[size_t(s)].Time, s % 2 ? 2000 : 1000);
        }
        QCOMPARE(service->unread(), 0);
        QVERIFY(second.journal.isEmpty());
    }

    // Test 5 is cut off by a new test before its end: the mark is journalled
    // too, so the replay does not run the two tests together.
    void newTestMarkKeepsTestsApart()
    {
        std::vector<QByteArray> messages = oneTest(5);
        messages.pop_back();
        for (const QByteArray& m : oneTest(6))
            messages.push_back(m);
        send(*service, messages);
        {
            CapturePath first(home->path(), names);
            for (int k = 0; k < 5; ++k) // new, 5, 5, new, first data of 6
                QVERIFY(first.poll.step(true));
        }
        CapturePath second(home->path(), names);
        second.poll.resume();
        drain(second);
        QCOMPARE(int(second.ui.recorded.size()), 1);
        QCOMPARE(second.ui.recorded.front().testNumber, 6);
        QCOMPARE(second.ui.recorded.front().lastSensor, 4);
    }

    // After a capture stop cuts a test off, the rest of it that the service
    // still sends is set aside, never taken as a test of its own.
    void restOfACutTestIsSetAside()
    {
        std::vector<QByteArray> t = oneTest(8);
        CapturePath p(home->path(), names);
        send(*service, {t[0], t[1]});
        drain(p);
        QVERIFY(p.state.TestPending);
        p.state.TestPending = false; // the stop took the test (stored or declined)
        p.state.test.TestNumber = 0;
        p.state.SetAside = true;
        send(*service, {t[2], t[3]});
        send(*service, oneTest(9));
        drain(p);
        QCOMPARE(p.state.SetAsideCount, 1);
        QCOMPARE(int(p.ui.recorded.size()), 1);
        QCOMPARE(p.ui.recorded.front().testNumber, 9);
        QVERIFY(p.journal.isEmpty());
    }
};

int runJournalTests(int argc, char** argv)
{
    JournalTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_journal.moc"
