/*
 * Turns session steps into encoded messages and writes them into the capture block. forEachMessage
 * encodes one step, applying the test-number offset and the chosen breaches, and yields its
 * messages one at a time to a callback. play walks the steps, sleeping through pauses and pacing
 * every write. The stop callback is polled throughout, so a stop request ends any sleep or write
 * early.
 */
#include "Simulator.h"
#include "CaptureLayout.h"
#include "ServiceBlock.h"
#include <QElapsedTimer>
#include <QThread>

namespace zarnel::sim {

bool napFor(int ms, const std::function<bool()>& stop)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (stop && stop())
            return false;
        // Each nap lasts at most 10 ms, so a stop is noticed within about that long. For example,
        // 25 ms sleeps as 10, 10 and 5.
        QThread::msleep(quint64(qMin<qint64>(10, ms - clock.elapsed())));
    }
    return !(stop && stop());
}

QByteArray Simulator::randomSlot()
{
    QByteArray b(kSlotSize, '\0');
    for (char& c : b)
        c = char(rng_() & 0xff);
    return b;
}

bool Simulator::forEachMessage(const Step& step, const std::function<bool(const QByteArray&)>& send)
{
    switch (step.kind) {
    case Step::Pause:
        return true;
    case Step::Random:
        for (int i = 0; i < step.value; ++i)
            if (!send(randomSlot()))
                return false;
        return true;
    case Step::Control:
        if (!send(encodeControlMessage(step.value)))
            return false;
        break;
    case Step::Data:
    case Step::Oversize: {
        TestHeader h = step.header;
        // The offset wraps at 65536: for example, test 65000 with offset 1000 is sent as 464.
        h.testNumber = (h.testNumber + numberOffset_) % 65536;
        std::vector<RecordSpec> records = step.records;
        if (breaches_.intervals0)
            h.intervalsPerRun = 0;
        if (breaches_.sensor) {
            // Two-byte sensor numbers, so one above 3000 can be sent at all.
            h.protocol = 8;
            // Times are capped at 320535 ms, the largest this layout encodes as written.
            const qint64 maxTime = 255LL * 1000 + 65535;
            for (RecordSpec& r : records)
                r.timeMs = qMin(r.timeMs, maxTime);
            if (records.size() < std::size_t(kMaxRecordsPerMessage))
                records.push_back(RecordSpec{3001 + int(rng_() % 62535u), 10, 1000});
        }
        QByteArray m = encodeDataMessage(h, records);
        int claimed = step.kind == Step::Oversize ? step.value : -1;
        if (breaches_.oversize)
            claimed = 1553 + int(rng_() % (65536u - 1553u));
        if (claimed >= 0) {
            // The length field at bytes 3 and 4 is overwritten low byte first; for example, 1600
            // becomes 0x40, 0x06.
            m[3] = char(claimed & 0xff);
            m[4] = char(claimed >> 8);
        }
        if (!send(m))
            return false;
        break;
    }
    }
    // The random breach adds one slot after each control or data step; random steps return earlier
    // and get none.
    if (breaches_.random)
        return send(randomSlot());
    return true;
}

bool Simulator::play(const Session& session, ServiceBlock& block, int paceMs,
                     const std::function<bool()>& stop)
{
    for (const Step& step : session.steps) {
        if (step.kind == Step::Pause) {
            if (!napFor(step.value, stop))
                return false;
            continue;
        }
        const bool written = forEachMessage(step, [&](const QByteArray& m) {
            if (stop && stop())
                return false;
            // A failed write, including one cut short by stop, ends the pass.
            if (!block.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()), stop))
                return false;
            return paceMs <= 0 || napFor(paceMs, stop);
        });
        if (!written)
            return false;
    }
    return true;
}

} // namespace zarnel::sim
