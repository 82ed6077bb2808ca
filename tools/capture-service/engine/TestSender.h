#pragma once
// Puts one test into the capture block as the capture service's messages:
// a new-test message and a data message with the header and the start
// record, one data message per gate as it fires, then the end of test (or
// a discard). Messages the ring has no room for wait here, in order, and go
// out as plix takes others: the event loop is never held up.
#include "MessageEncoder.h"
#include <QByteArray>
#include <deque>

namespace zarnel {
class ServiceBlock;
}

namespace zarnel::service {

class TestSender {
public:
    explicit TestSender(ServiceBlock& block) : block_(block) {}

    // Opens a test: the header, and the start record (sensor 0: no reaction
    // time is measured, so 0 m and 0 ms).
    void begin(const TestHeader& header);
    // The split that ends at sensor (1 ...).
    void record(int sensor, int metres, qint64 splitMs);
    void end();
    // Drops the open test; nothing is written when nothing was.
    void discard();

    bool inTest() const { return open_; }
    const TestHeader& header() const { return header_; }

    // Writes what waits, as far as the ring has room; true when nothing waits.
    bool flush();
    int waiting() const { return int(queue_.size()); }

private:
    void put(const QByteArray& message);

    ServiceBlock& block_;
    TestHeader header_;
    bool open_ = false;
    std::deque<QByteArray> queue_;
};

} // namespace zarnel::service
