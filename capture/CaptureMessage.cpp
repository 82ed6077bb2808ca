/*
 * Derives record counts and decodes sensor records from a message.
 */
#include "CaptureMessage.h"

namespace zarnel {

int MessageView::recordCount() const
{
    // Length 28 with 40 bytes at hand gives announced (28-16)/6=2, present (40-21)/6=3, so 2.
    const int announced = (length() - 16) / kRecordSize; // negative below 16
    const int present = size_ >= kRecordOffset ? (size_ - kRecordOffset) / kRecordSize : 0;
    return qBound(0, announced, present);
}

SensorRecord MessageView::record(int i, bool twoByteSensors) const
{
    const int o = kRecordOffset + i * kRecordSize;
    SensorRecord r;
    r.sensor = at(o);
    r.metres = at(o + 1);
    int minutes = at(o + 2);
    if (twoByteSensors) {
        r.sensor += 256 * minutes;
        minutes = 0;
    }
    // One minute, 2 s and 500 ms give 500+2000+60000=62500.
    r.timeMs = be16(o + 4) + 1000 * at(o + 3) + 60000 * minutes;
    return r;
}

} // namespace zarnel
