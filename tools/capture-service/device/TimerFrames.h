#pragma once
// The byte stream of the open single-channel timer: 5-byte frames 'X',
// state (0 or 1), 24-bit big-endian count of 8 µs ticks since the previous
// frame; and the answers to the host's commands. Bytes arrive in any
// pieces; junk is skipped up to the next 'X'.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <variant>

namespace zarnel::service {

inline constexpr quint32 kTimerTickMicros = 8;
inline constexpr quint32 kTimerSaturated = 0xFFFFFF;

struct TimerFrame {
    bool cut = false;
    quint32 ticks = 0;
    bool saturated() const { return ticks == kTimerSaturated; }
    // A frame was dropped (bad state byte) since the previous good one, so
    // the ticks of that one are missing from the sum.
    bool afterDropped = false;
};

struct TimerAnswer {
    char command = 0;   // 'J', 'V', 'E' or 'a'
    QByteArray data;    // 'V': the three version characters; 'E': the state byte; 'a': the debounce byte
};

class TimerFrames {
public:
    using Item = std::variant<TimerFrame, TimerAnswer>;

    void feed(QByteArrayView bytes) { buffer_.append(bytes); }
    // The next frame or answer, once its bytes are all in.
    std::optional<Item> next();
    // The answer the next non-frame bytes are taken for (0: none).
    void expect(char command) { expected_ = command; }
    char expected() const { return expected_; }
    void clear();

    qint64 junkBytes() const { return junk_; }
    qint64 droppedFrames() const { return dropped_; }

    // The bytes of a frame, for the fake device and the tests.
    static QByteArray frame(bool cut, quint32 ticks);

private:
    QByteArray buffer_;
    char expected_ = 0;
    bool dropSince_ = false;
    qint64 junk_ = 0;
    qint64 dropped_ = 0;
};

} // namespace zarnel::service
