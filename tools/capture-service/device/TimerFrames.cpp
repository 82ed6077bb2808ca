#include "TimerFrames.h"

namespace zarnel::service {

namespace {
// Bytes an answer takes, its command byte included where the device echoes it.
int answerSize(char command)
{
    switch (command) {
    case 'J': return 1;
    case 'V': return 3;
    case 'E': return 2;
    case 'a': return 1;
    default: return 0;
    }
}

// Whether c can begin the answer to command: the echoed command, or for
// 'V' and 'a' (which echo nothing) anything that is not a frame's start.
bool beginsAnswer(char command, char c)
{
    if (command == 'J' || command == 'E')
        return c == command;
    return command != 0 && c != 'X';
}
} // namespace

void TimerFrames::clear()
{
    buffer_.clear();
    expected_ = 0;
    dropSince_ = false;
}

std::optional<TimerFrames::Item> TimerFrames::next()
{
    qsizetype pos = 0;
    std::optional<Item> out;
    while (pos < buffer_.size() && !out) {
        const char c = buffer_.at(pos);
        if (expected_ && beginsAnswer(expected_, c)) {
            const int n = answerSize(expected_);
            if (buffer_.size() - pos < n)
                break;
            TimerAnswer a;
            a.command = expected_;
            a.data = expected_ == 'J' ? QByteArray() : buffer_.mid(pos + (expected_ == 'E' ? 1 : 0), expected_ == 'E' ? 1 : n);
            expected_ = 0;
            pos += n;
            out = a;
        } else if (c == 'X') {
            if (buffer_.size() - pos < 5)
                break;
            const auto state = uchar(buffer_.at(pos + 1));
            if (state > 1) {
                // Not a frame after all, or a damaged one: look again from
                // the next byte, and remember that ticks may be missing.
                ++dropped_;
                dropSince_ = true;
                ++pos;
                continue;
            }
            TimerFrame f;
            f.cut = state == 1;
            f.ticks = quint32(uchar(buffer_.at(pos + 2))) << 16 | quint32(uchar(buffer_.at(pos + 3))) << 8
                      | quint32(uchar(buffer_.at(pos + 4)));
            f.afterDropped = dropSince_;
            dropSince_ = false;
            pos += 5;
            out = f;
        } else {
            ++junk_;
            ++pos;
        }
    }
    buffer_.remove(0, pos);
    return out;
}

QByteArray TimerFrames::frame(bool cut, quint32 ticks)
{
    QByteArray f(5, '\0');
    f[0] = 'X';
    f[1] = char(cut ? 1 : 0);
    f[2] = char((ticks >> 16) & 0xff);
    f[3] = char((ticks >> 8) & 0xff);
    f[4] = char(ticks & 0xff);
    return f;
}

} // namespace zarnel::service
