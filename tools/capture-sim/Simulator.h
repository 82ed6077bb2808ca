#pragma once
// Plays a session into the capture block like a capture service would,
// optionally breaking the contract on purpose.
#include "SessionFile.h"
#include <QByteArray>
#include <functional>
#include <random>

namespace zarnel {
class ServiceBlock;
}

namespace zarnel::sim {

struct Breaches {
    bool intervals0 = false; // intervals per run sent as 0
    bool sensor = false;     // protocol byte 8 and an extra record above sensor 3000
    bool oversize = false;   // length fields that claim more than a slot
    bool random = false;     // a slot of random bytes after every message
    bool any() const { return intervals0 || sensor || oversize || random; }
};

class Simulator {
public:
    Simulator(const Breaches& breaches, quint32 seed) : breaches_(breaches), rng_(seed) {}

    // Hands send the messages one step turns into, breaches applied (none
    // for a pause), one at a time: a step of a million random slots never
    // holds them all. Stops and returns false as soon as send does.
    bool forEachMessage(const Step& step, const std::function<bool(const QByteArray&)>& send);

    // Added to every test number sent from now on (modulo 65536): a later
    // pass of a looped session gives its tests new numbers, as a collector
    // numbers new tests.
    void setNumberOffset(int offset) { numberOffset_ = offset; }
    // The offset of pass pass (from 0): 1000 more each pass.
    static int passOffset(int pass) { return int((qint64(pass) * 1000) % 65536); }

    // Writes one pass of the session, waiting paceMs after each message and
    // as long as each pause says. False when stopped.
    bool play(const Session& session, ServiceBlock& block, int paceMs, const std::function<bool()>& stop);

private:
    QByteArray randomSlot();

    Breaches breaches_;
    std::mt19937 rng_;
    int numberOffset_ = 0;
};

// Sleeps ms milliseconds in short naps; false as soon as stop() says so.
bool napFor(int ms, const std::function<bool()>& stop);

} // namespace zarnel::sim
