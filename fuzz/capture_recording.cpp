// plix's capture path from the ring to the store, fed arbitrary bytes: the
// input's first byte picks the user's answers, the rest is a run of capture
// messages laid in the ring one per slot (each as long as its length field
// says, never past its slot). The idle poll takes them, journals them, the
// message handler builds the tests and every end of test is recorded into a
// real store with the suite's own schema. Then plix "starts again": the
// journal is replayed and the rest of the ring taken.
//
// After every message the capture state is sound; after every input the
// store passes its integrity check, every evaluation is whole (its rows
// are those of its test, its aggregates those of its rows, no split without
// its evaluation), nothing was refused, and a test still pending is in the
// journal.
#include "CaptureInvariants.h"
#include "CaptureJournal.h"
#include "CaptureUi.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "IdlePoll.h"
#include "MessageHandler.h"
#include "StoredEvaluations.h"
#include "TestRecorder.h"
#include "common/Dialogs.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"
#include "tmap.h"
#include <QCoreApplication>
#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

using namespace zarnel;

namespace {

// The user: yes or no by the bits of the answer byte in turn, and typed
// answers from a list that holds refused ones, so every question loop ends.
class FuzzDialogs : public Dialogs {
public:
    void reset(uchar answers)
    {
        answers_ = answers;
        next_ = 0;
        refusals.clear();
    }
    bool nextBit() { return (answers_ >> (next_++ % 8)) & 1; }

    MsgButton message(QWidget*, const QString&, const QString& text, MsgIcon, int buttons) override
    {
        if (text.contains(QStringLiteral("não foi gravado"))) {
            // The store refused a test: nothing else writes this store, so
            // it is a fault; answering No keeps the test.
            refusals << text;
            return No;
        }
        if ((buttons & Yes) && (buttons & No))
            return nextBit() ? Yes : No;
        return (buttons & Ok) ? Ok : MsgButton(buttons & -buttons);
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override
    {
        static const char* const typed[] = {"10", "-1", "abc", "", "70000", "0", "1/3/2024", "31/02/2024"};
        const int k = (answers_ + next_++) % 8;
        if (k == 3 && nextBit())
            return std::nullopt; // cancelled
        return QString::fromLatin1(typed[k]);
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }

    QStringList refusals;

private:
    uchar answers_ = 0;
    unsigned next_ = 0;
};

// What a recorded test must have left in the store: its split rows and the
// reaction row when it had a reaction time.
struct Expected {
    int rows = 0;
};

class FuzzUi : public CaptureUi {
public:
    FuzzUi(CaptureState& state, TestRecorder& recorder, std::map<int, Expected>& expected)
        : state_(state), recorder_(recorder), expected_(expected) {}
    void setStatusText(const QString&) override {}
    void appendStatusText(const QString&) override {}
    void showLiveGraph() override {}
    void refreshLiveGraphs() override {}
    void showProgress(int) override {}
    void recordTest() override
    {
        const TestBuffer& t = state_.test;
        const int number = t.TestNumber;
        const int rows = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor) + (t.entries[0].Time != 0 ? 1 : 0);
        if (recorder_.recordTestOrKeep())
            expected_[number] = Expected{rows};
    }
    bool deferredStopPending() const override { return deferredStop; }
    void clearDeferredStop() override { deferredStop = false; }
    void stopCapture() override { active = false; }
    void reportError(const QString& text) override { errors << text; }

    bool deferredStop = false;
    bool active = true;
    QStringList errors;

private:
    CaptureState& state_;
    TestRecorder& recorder_;
    std::map<int, Expected>& expected_;
};

struct Harness {
    FuzzFolder folder;
    EvaluationTables tables{folder.path(), false};
    tmap block{captureNames(QByteArray("-fuzz") + QByteArray::number(qint64(::getpid())))};
    FuzzDialogs dialogs;

    Harness()
    {
        Dialogs::install(&dialogs);
        Table& a = tables.avaliados();
        a.append();
        a.fieldByName(QStringLiteral("Avaliado")).setValue(7);
        a.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("JOÃO SILVA"));
        a.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2000, 1, 10));
        a.post();
        Table& g = tables.grupos();
        g.append();
        g.fieldByName(QStringLiteral("Temporada")).setValue(QStringLiteral("SUB-20"));
        g.post();
        Table& p = tables.protocolos();
        for (int n : {3, 8}) {
            if (p.lookup(n))
                continue; // the store came with its standard protocols
            p.append();
            p.fieldByName(QStringLiteral("Protocolo")).setValue(n);
            p.fieldByName(QStringLiteral("Descricao")).setValue(QStringLiteral("SPRINT %1").arg(n));
            p.post();
        }
        CaptureJournal{tables.store()}; // its file
        block.Create(true);
    }
    ~Harness() { Dialogs::install(nullptr); }

    void clear()
    {
        QSqlQuery q(tables.store().db());
        for (const char* sql : {"DELETE FROM maval", "DELETE FROM saval"})
            fuzzCheck(q.exec(QLatin1String(sql)), "the store could not be emptied");
        {
            CaptureJournal journal(tables.store());
            journal.setSetAside(false, journal.lastSeq());
        }
        tables.storeChanged();
        CaptureHeader* h = block.Header();
        storeField(h->Count, 0);
        storeField(h->ReadIndex, 1);
        storeField(h->WriteIndex, 1);
    }

    // Lays the messages in the ring as the service does; returns how many.
    int fill(const uint8_t* data, size_t size)
    {
        CaptureHeader* h = block.Header();
        int slot = 1;
        int count = 0;
        while (size > 0 && count < kSlotCount) {
            uchar* s = block.Slot(slot);
            std::memset(s, 0, kSlotSize);
            const size_t take = std::min(size, size_t(kSlotSize));
            std::memcpy(s, data, take);
            const int length = s[3] | (s[4] << 8);
            const size_t used = std::min(take, size_t(std::min(length + 6, kSlotSize)));
            data += used;
            size -= used;
            slot = nextSlot(slot);
            ++count;
        }
        storeField(h->WriteIndex, slot);
        storeField(h->Count, count);
        return count;
    }
};

Harness* harness = nullptr;

// Takes messages while the capture is active, checking the state after each.
void drain(IdlePoll& poll, FuzzUi& ui, const CaptureState& state)
{
    for (int guard = 0; guard < 4 * kSlotCount && ui.active; ++guard) {
        if (!poll.step(ui.active))
            break;
        const QString problem = test::captureStateProblem(state);
        if (!problem.isEmpty())
            fuzzCheck(false, QStringLiteral("unsound capture state: ") + problem);
    }
}

void checkStore(const std::map<int, Expected>& expected)
{
    QSqlQuery q(harness->tables.store().db());
    const QString integrity = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString() : QString();
    fuzzCheck(integrity == QLatin1String("ok"), QStringLiteral("integrity_check: ") + integrity);
    q.finish();
    fuzzCheck(q.exec(QStringLiteral("SELECT COUNT(*) FROM saval WHERE Avaliacao NOT IN (SELECT Avaliacao FROM maval)"))
                  && q.next() && q.value(0).toInt() == 0,
              "splits without their evaluation");
    q.finish();

    const std::map<int, test::StoredEvaluation> stored = test::readStoredEvaluations(harness->tables.store().db()).byNumber;

    for (const auto& [number, s] : stored) {
        const QString who = QStringLiteral("evaluation %1: ").arg(number);
        const auto want = expected.find(number);
        fuzzCheck(want != expected.end(), who + QStringLiteral("stored but never recorded"));
        fuzzCheck(s.rows.size() == want->second.rows,
                  who + QStringLiteral("%1 rows stored, its test had %2").arg(s.rows.size()).arg(want->second.rows));
        // The reaction row (when there is one), then the splits 1, 2, ...
        const int first = !s.rows.isEmpty() && s.rows.first().sequencia == 0 ? 0 : 1;
        for (int i = 0; i < s.rows.size(); ++i)
            if (s.rows[i].sequencia != first + i)
                fuzzCheck(false, who + QStringLiteral("its splits are not 1, 2, 3..."));
        for (const QString& fault : test::aggregateFaults(s))
            fuzzCheck(false, who + fault);
    }
    for (const auto& [number, want] : expected)
        fuzzCheck(stored.count(number) == 1, QStringLiteral("evaluation %1 recorded but not stored").arg(number));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static Harness h;
    harness = &h;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Harness& h = *harness;
    h.clear();
    h.dialogs.reset(data[0]);
    h.fill(data + 1, size - 1);

    std::map<int, Expected> expected;
    RecordingFlags flags;
    {
        CaptureJournal journal(h.tables.store());
        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        TestRecorder recorder(h.tables, *state, flags);
        recorder.journal = &journal;
        recorder.evaluatorName = QStringLiteral("Fuzz");
        recorder.confirmEachTest = data[0] & 0x80;
        FuzzUi ui(*state, recorder, expected);
        recorder.setDeferredStop = [&ui] { ui.deferredStop = true; };
        MessageHandler handler(*state, ui);
        IdlePoll poll(h.block, handler, ui);
        poll.setJournal(&journal);
        poll.setStoredCheck([&recorder](const TestBuffer& t) { return recorder.storedAs(t); });
        drain(poll, ui, *state);
        fuzzCheck(ui.errors.isEmpty(), QStringLiteral("an error reached the user: ") + ui.errors.join(u'|'));
    }
    {
        // plix again, as after a crash or a stop: the journal is replayed,
        // then a new capture period takes the rest of the ring.
        CaptureJournal journal(h.tables.store());
        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        TestRecorder recorder(h.tables, *state, flags);
        recorder.journal = &journal;
        FuzzUi ui(*state, recorder, expected);
        recorder.setDeferredStop = [&ui] { ui.deferredStop = true; };
        MessageHandler handler(*state, ui);
        IdlePoll poll(h.block, handler, ui);
        poll.setJournal(&journal);
        poll.setStoredCheck([&recorder](const TestBuffer& t) { return recorder.storedAs(t); });
        poll.resume();
        if (!state->Resumed) {
            state->TestPending = false;
            state->NewTest = true;
        }
        state->Resumed = false;
        drain(poll, ui, *state);
        fuzzCheck(ui.errors.isEmpty(), QStringLiteral("an error reached the user: ") + ui.errors.join(u'|'));
        fuzzCheck(!state->TestPending || !journal.isEmpty(), "a pending test is not in the journal");
    }
    fuzzCheck(h.dialogs.refusals.isEmpty(), QStringLiteral("the store refused a test: ") + h.dialogs.refusals.join(u'|'));
    checkStore(expected);
    return 0;
}
