/*
 * Checks test headers and records against the byte widths of the capture message layout, and
 * writes data and control messages in it. encodeDataMessage checks the header first, then checks
 * each record as it writes it, and throws std::invalid_argument at the first value that does not
 * fit. The length field is written low byte first, while the test number, athlete and record
 * milliseconds are written high byte first.
 */
#include "MessageEncoder.h"
#include "CaptureMessage.h"
#include <stdexcept>

namespace zarnel {

namespace {
bool fitsByte(qint64 v) { return v >= 0 && v <= 255; }
bool fitsWord(qint64 v) { return v >= 0 && v <= 65535; }

void putBe16(char* p, int v)
{
    p[0] = char((v >> 8) & 0xff);
    p[1] = char(v & 0xff);
}
} // namespace

QString headerProblem(const TestHeader& h)
{
    if (!fitsWord(h.testNumber))
        return QStringLiteral("test number %1 is outside 0..65535").arg(h.testNumber);
    if (!fitsWord(h.athlete))
        return QStringLiteral("athlete %1 is outside 0..65535").arg(h.athlete);
    for (int v : {h.protocol, h.day, h.month, h.year, h.group, h.intervalsPerRun})
        if (!fitsByte(v))
            return QStringLiteral("value %1 does not fit one byte").arg(v);
    return {};
}

QString recordProblem(const RecordSpec& r, bool twoByteSensors)
{
    if (twoByteSensors ? !fitsWord(r.sensor) : !fitsByte(r.sensor))
        return QStringLiteral("sensor %1 does not fit (protocol 8 takes up to 65535, others up to 255)")
            .arg(r.sensor);
    if (!fitsByte(r.metres))
        return QStringLiteral("metres %1 are outside 0..255").arg(r.metres);
    // This is the largest time the record bytes can express: 255 minutes, 255 seconds and 65535
    // ms. With two-byte sensors the minutes byte holds the sensor's high byte, so the limit drops
    // to 255*1000 + 65535 = 320535 ms.
    const qint64 maxTime = (twoByteSensors ? 0 : 255LL * 60000) + 255LL * 1000 + 65535;
    if (r.timeMs < 0 || r.timeMs > maxTime)
        return QStringLiteral("time %1 ms is outside 0..%2").arg(r.timeMs).arg(maxTime);
    return {};
}

QByteArray encodeDataMessage(const TestHeader& h, std::span<const RecordSpec> records)
{
    const bool twoByte = h.protocol == 8;
    if (records.size() > std::size_t(kMaxRecordsPerMessage))
        throw std::invalid_argument("more than 256 records in one message");
    if (const QString p = headerProblem(h); !p.isEmpty())
        throw std::invalid_argument(p.toStdString());

    const int n = int(records.size());
    // The length field counts everything after the first 6 bytes, and the buffer adds those 6
    // back.
    const int length = 16 + kRecordSize * n;
    QByteArray m(length + 6, '\0');
    char* d = m.data();
    d[0] = char(DataMessage);
    d[3] = char(length & 0xff);
    d[4] = char(length >> 8);
    putBe16(d + 6, h.testNumber);
    d[8] = char(h.protocol);
    d[9] = char(h.day);
    d[10] = char(h.month);
    d[11] = char(h.year);
    d[12] = char(h.group);
    d[13] = char(h.intervalsPerRun);
    putBe16(d + 14, h.athlete);
    for (int i = 0; i < n; ++i) {
        const RecordSpec& r = records[std::size_t(i)];
        if (const QString p = recordProblem(r, twoByte); !p.isEmpty())
            throw std::invalid_argument(p.toStdString());
        char* o = d + kRecordOffset + i * kRecordSize;
        qint64 t = r.timeMs;
        int minutes = 0;
        if (!twoByte) {
            // Minutes are taken off first, then seconds, and the rest stays in milliseconds:
            // 125500 ms gives 2 min, 5 s and 500 ms.
            minutes = int(qMin<qint64>(255, t / 60000));
            t -= 60000LL * minutes;
        }
        const int seconds = int(qMin<qint64>(255, t / 1000));
        t -= 1000LL * seconds;
        o[0] = char(r.sensor & 0xff);
        o[1] = char(r.metres);
        o[2] = char(twoByte ? (r.sensor >> 8) : minutes);
        o[3] = char(seconds);
        putBe16(o + 4, int(t));
    }
    return m;
}

QByteArray encodeControlMessage(int type)
{
    // A control message carries only the 6-byte frame with a zero length field, and only the low
    // byte of type is kept.
    QByteArray m(6, '\0');
    m[0] = char(type & 0xff);
    return m;
}

} // namespace zarnel
