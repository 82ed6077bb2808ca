/*
 * Turns the messages a capture service left in its shared block into one line of text per test,
 * the form the capture tests compare against. testsInBlock walks the ring from a given slot up to
 * the header's write index. It opens a test at a NewTest message, collects the header and the
 * records of the Data messages that follow, and closes the test at an EndOfTest or Discard
 * message. todayText gives the date in the same form those lines use.
 */
#include "BlockTests.h"
#include "CaptureMessage.h"
#include <QDate>

namespace zarnel::test {

QString todayText()
{
    const QDate d = QDate::currentDate();
    // Day and month are not zero-padded, so 5 March 2024 reads 5/3/2024, the same way the Data
    // header below prints them.
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QStringList testsInBlock(const CaptureHeader* view, int from)
{
    QStringList out;
    if (!view)
        return out;
    void* block = const_cast<CaptureHeader*>(view);
    // The write index is read once before the walk. The loop stops at that slot without reading
    // it, so from == end yields an empty list.
    const int end = loadField(view->WriteIndex);
    QString header;
    QStringList records;
    bool open = false;
    for (int k = from; k != end; k = nextSlot(k)) {
        const MessageView m(slotAddress(block, k), kSlotSize);
        switch (m.type()) {
        case NewTestMessage:
            // A NewTest message that arrives while a test is still open reports the earlier test
            // as unfinished.
            if (open)
                out << QStringLiteral("unfinished %1: %2").arg(header, records.join(u' '));
            open = true;
            header.clear();
            records.clear();
            break;
        case DataMessage:
            // Only the first Data message of a test fills the header. Later ones only add records.
            if (header.isEmpty())
                header = QStringLiteral("%1 p%2 g%3 a%4 i%5 %6/%7/%8")
                             .arg(m.testNumber())
                             .arg(m.protocol())
                             .arg(m.group())
                             .arg(m.athlete())
                             .arg(m.intervalsPerRun())
                             .arg(m.day())
                             .arg(m.month())
                             .arg(2000 + m.year());
            for (int i = 0; i < m.recordCount(); ++i) {
                const SensorRecord r = m.record(i, m.protocol() == 8);
                records << QStringLiteral("%1:%2/%3").arg(r.sensor).arg(r.metres).arg(r.timeMs);
            }
            break;
        case EndOfTestMessage:
        case DiscardTestMessage:
            out << QStringLiteral("%1 %2: %3")
                       .arg(m.type() == EndOfTestMessage ? QStringLiteral("sent") : QStringLiteral("discarded"), header,
                            records.join(u' '));
            open = false;
            header.clear();
            records.clear();
            break;
        default:
            // Any other type gets its own line and leaves the open test as it is.
            out << QStringLiteral("type %1").arg(m.type());
        }
    }
    // A test still open when the walk ends is reported as unfinished.
    if (open)
        out << QStringLiteral("unfinished %1: %2").arg(header, records.join(u' '));
    return out;
}

} // namespace zarnel::test
