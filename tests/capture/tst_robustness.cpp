// Thousands of random and contract-breaking messages, deterministic: the
// handler must neither crash nor leave the state unsound.
#include "CaptureInvariants.h"
#include "FakeCaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "common/ScriptedDialogs.h"
#include <QTest>
#include <memory>
#include <random>

using namespace zarnel;
using namespace zarnel::test;

class RobustnessTests : public QObject {
    Q_OBJECT

private slots:
    void randomAndBreachingMessages()
    {
        // A fixed seed makes all 8000 messages, and every dialog answer drawn from the same
        // generator, repeat on each run, so the message number in a failure can be replayed.
        std::mt19937 rng(20240314);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        FakeCaptureUi ui(*state);
        MessageHandler handler(*state, ui);
        ScriptedDialogs dialogs;
        // The answers mix a valid number with zero, negative, non-numeric, empty and out-of-range
        // text; "<cancel>" becomes an empty QVariant, the same result a cancelled dialog gives.
        const QStringList answers{"10", "0", "abc", "-3", "", "70000", "35", "<cancel>"};
        dialogs.fallback = [&](const DialogCall&) -> QVariant {
            const QString a = answers[pick(0, int(answers.size()) - 1)];
            return a == u"<cancel>" ? QVariant() : QVariant(a);
        };
        QString recordProblem;
        // Checks the state at the moment the UI records, with the second argument set, and keeps
        // only the first problem so later ones cannot hide it.
        ui.onRecord = [&] {
            if (recordProblem.isEmpty())
                recordProblem = captureStateProblem(*state, true);
        };

        std::array<uchar, kSlotSize> slot{};
        MessageCopy copy;
        const int kMessages = 8000;
        int data = 0;
        for (int i = 0; i < kMessages; ++i) {
            // Zeroed first, so a short encoded message or a lone first byte carries nothing over
            // from the previous slot.
            slot.fill(0);
            // Kinds 0–4 and 8 (six in ten) build a well-formed data message, and kind 8 then
            // breaks its length; kinds 5–6 send a zeroed slot with a first byte from 0 to 12;
            // kinds 7 and 9 fill the slot with noise.
            const int kind = pick(0, 9);
            if (kind <= 4 || kind == 8) {
                TestHeader h;
                h.testNumber = pick(0, 40);
                // Protocol 8 is listed twice, so a third of the headers use it, and it also sets
                // the sensor and time ranges below.
                const int protocols[] = {3, 8, 8, 131, 0, 255};
                h.protocol = protocols[pick(0, 5)];
                h.day = pick(0, 40);
                h.month = pick(0, 14);
                h.year = pick(0, 255);
                h.group = pick(0, 255);
                h.intervalsPerRun = pick(0, 6);
                h.athlete = pick(0, 65535);
                std::vector<RecordSpec> records(std::size_t(pick(0, 60)));
                for (RecordSpec& r : records) {
                    r.sensor = h.protocol == 8 ? (pick(0, 9) == 0 ? pick(3001, 65535) : pick(0, 3000)) : pick(0, 255);
                    r.metres = pick(0, 3) == 0 ? 0 : pick(1, 255);
                    r.timeMs = pick(0, 5) == 0 ? 0 : pick(1, h.protocol == 8 ? 320535 : 15620535);
                }
                const QByteArray m = encodeDataMessage(h, records);
                std::copy(m.begin(), m.end(), slot.begin());
                if (kind == 8) { // a length beyond the slot
                    const int claimed = pick(1553, 65535);
                    // The claimed length goes into bytes 3 and 4, low byte first.
                    slot[3] = uchar(claimed & 0xff);
                    slot[4] = uchar(claimed >> 8);
                }
                ++data;
            } else if (kind <= 6) {
                slot[0] = uchar(pick(0, 12));
            } else {
                for (uchar& b : slot)
                    b = uchar(pick(0, 255));
            }
            copyMessage(slot.data(), copy);
            // Even when the claimed length is past the slot, the copy must stay between 6 bytes
            // and the slot size.
            QVERIFY(copy.size >= 6 && copy.size <= kSlotSize);
            handler.handleMessage(copy.message());
            const QString problem = captureStateProblem(*state);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("message %1: %2").arg(i).arg(problem)));
            // Whatever interval count the header gave, 0 included, a data message must leave at
            // least one interval per run.
            if (copy.bytes[0] == DataMessage)
                QVERIFY(state->test.IntervalsPerRun >= 1);
        }
        QVERIFY2(recordProblem.isEmpty(), qPrintable(recordProblem));
        // About 4800 of the 8000 messages should be data messages; more than 50 recordings shows
        // that records did reach the UI.
        QVERIFY(data > kMessages / 2);
        QVERIFY(ui.recorded.size() > 50);
    }
};

int runRobustnessTests(int argc, char** argv)
{
    RobustnessTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_robustness.moc"
