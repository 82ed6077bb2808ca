#pragma once
// One call of plix's idle poll: show how many messages wait and, while
// capture is active and no message is being handled, take the next message
// out of the ring and hand it to the message handler. The main window's
// timer calls step(); it takes at most one message per call.
#include "CaptureLayout.h"
#include <array>
#include <span>

namespace zarnel {

class tmap;
class MessageHandler;
class CaptureUi;

// The program-wide message copy: one slot's worth of bytes.
struct MessageCopy {
    std::array<uchar, kSlotSize> bytes{};
    int size = 0;
    std::span<const uchar> message() const { return {bytes.data(), std::size_t(size)}; }
};

// Copies the message in slot (kSlotSize bytes) into copy: the L + 6 bytes its
// length field claims, but never more than the slot holds.
void copyMessage(const uchar* slot, MessageCopy& copy);

class IdlePoll {
public:
    IdlePoll(tmap& block, MessageHandler& handler, CaptureUi& ui)
        : block_(block), handler_(handler), ui_(ui) {}

    // Returns true when a message was taken, so the caller can poll again at
    // once while a backlog waits. An error from the handler is passed to
    // CaptureUi::reportError; the message counts as taken.
    bool step(bool captureActive);

    const MessageCopy& copy() const { return copy_; }

private:
    tmap& block_;
    MessageHandler& handler_;
    CaptureUi& ui_;
    MessageCopy copy_;
};

} // namespace zarnel
