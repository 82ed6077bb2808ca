// A session file of capture-sim: parsed, then turned into the messages one
// pass writes, plain and with every contract breach. A session refused gets
// "<source>:<line>: <reason>"; one accepted gives messages that a capture
// message reader reads back as written.
#include "CaptureLayout.h"
#include "CaptureMessage.h"
#include "FuzzCheck.h"
#include "SessionFile.h"
#include "Simulator.h"

using namespace zarnel;
using namespace zarnel::sim;

namespace {

void checkReadsBack(const Step& step, const QByteArray& m)
{
    const MessageView v(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
    fuzzCheck(v.type() == DataMessage, "a data step did not give a data message");
    fuzzCheck(v.testNumber() == step.header.testNumber && v.athlete() == step.header.athlete
                  && v.protocol() == step.header.protocol && v.intervalsPerRun() == step.header.intervalsPerRun,
              "a test header does not read back");
    fuzzCheck(v.recordCount() == int(step.records.size()), "the records of a message do not read back");
    const bool twoByte = step.header.protocol == 8;
    for (int i = 0; i < v.recordCount(); ++i) {
        const SensorRecord r = v.record(i, twoByte);
        const RecordSpec& w = step.records[std::size_t(i)];
        if (r.sensor != w.sensor || r.metres != w.metres || r.timeMs != w.timeMs)
            fuzzCheck(false, QStringLiteral("record %1 reads back as %2 %3 %4, written %5 %6 %7")
                                 .arg(i).arg(r.sensor).arg(r.metres).arg(r.timeMs).arg(w.sensor).arg(w.metres).arg(w.timeMs));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Session session;
    QString error;
    if (!parseSession(text, QStringLiteral("fuzz.session"), session, error)) {
        fuzzCheck(error.startsWith(QStringLiteral("fuzz.session:")), "a refused session without its place");
        return 0;
    }
    fuzzCheck(session.messageCount() >= 0, "a session with a negative message count");
    Breaches all;
    all.intervals0 = all.sensor = all.oversize = all.random = true;
    for (const Breaches& b : {Breaches{}, all}) {
        Simulator sim(b, 1);
        for (const Step& step : session.steps) {
            QList<QByteArray> messages;
            // The first few of a step: the rest of a long random step are alike.
            sim.forEachMessage(step, [&](const QByteArray& m) {
                fuzzCheck(m.size() >= 6 && m.size() <= kSlotSize, "a message that does not fit a slot");
                messages << m;
                return messages.size() < 4;
            });
            if (step.kind == Step::Data && !b.any()) {
                fuzzCheck(messages.size() == 1, "a data step gave other than one message");
                checkReadsBack(step, messages.first());
            }
        }
    }
    return 0;
}
