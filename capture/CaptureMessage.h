#pragma once
// Reading a capture message in place: the type, the length field, the test
// header (big-endian fields) and the 6-byte sensor records.
#include <QtGlobal>

namespace zarnel {

enum MessageType : int { DataMessage = 0, NewTestMessage = 1, EndOfTestMessage = 2, DiscardTestMessage = 3 };

inline constexpr int kRecordOffset = 21;
inline constexpr int kRecordSize = 6;

struct SensorRecord {
    int sensor = 0;   // 0 is the start (reaction time)
    int metres = 0;   // 0: not given
    qint32 timeMs = 0;
};

class MessageView {
public:
    // data holds size bytes of the message copy; bytes past size read as 0.
    MessageView(const uchar* data, int size) : data_(data), size_(size < 0 ? 0 : size) {}

    int type() const { return at(0); }
    int length() const { return at(3) | (at(4) << 8); }
    // Records announced by the length field, limited to those lying wholly
    // inside the bytes at hand.
    int recordCount() const;

    int testNumber() const { return be16(6); }
    int protocol() const { return at(8); }
    int day() const { return at(9); }
    int month() const { return at(10); }
    int year() const { return at(11); }
    int group() const { return at(12); }
    int intervalsPerRun() const { return at(13); }
    int athlete() const { return be16(14); }

    // Record i (0 based). With two-byte sensors (protocol byte 8) the minutes
    // byte is the sensor's high byte and the minutes count as 0.
    SensorRecord record(int i, bool twoByteSensors) const;

private:
    int at(int off) const { return off < size_ ? data_[off] : 0; }
    int be16(int off) const { return (at(off) << 8) | at(off + 1); }

    const uchar* data_;
    int size_;
};

} // namespace zarnel
