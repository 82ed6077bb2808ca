#pragma once
// Handles one capture message: assembles the test in the test buffer,
// derives split speed and acceleration as records arrive, asks once per test
// for split lengths the collector left at 0, and has a finished test recorded.
//
// Messages that break the service's contract are handled safely: a sensor
// above 3000 is dropped, intervals per run 0 is taken (and kept) as 1, and
// only the bytes at hand are read, so no message can reach outside the
// buffer or leave figures that are not finite.
#include "CaptureMessage.h"
#include "TestBuffer.h"
#include <span>

namespace zarnel {

class CaptureUi;

class MessageHandler {
public:
    MessageHandler(CaptureState& state, CaptureUi& ui) : state_(state), ui_(ui) {}

    // message: the message copy, as many bytes as were taken from the slot.
    // Errors of the recording propagate; Busy is cleared in any case.
    void handleMessage(std::span<const uchar> message);

    CaptureState& state() { return state_; }

private:
    void handleData(const MessageView& m);
    void takeRecord(const SensorRecord& r);
    void askSplitLengths();

    CaptureState& state_;
    CaptureUi& ui_;
};

// The graph scale after a split of the given speed: it steps to 16, 32 or 64
// M/S and only grows.
float grownScale(float msMax, double speed);

} // namespace zarnel
