/*
 * Encodes each test step into messages and queues them, writing to the service block in order as
 * the ring frees slots.
 */
#include "TestSender.h"
#include "CaptureLayout.h"
#include "CaptureMessage.h"
#include "ServiceBlock.h"

namespace zarnel::service {

void TestSender::begin(const TestHeader& header)
{
    // A test still open is closed with a discard message before the new test's messages.
    if (open_)
        discard();
    header_ = header;
    open_ = true;
    put(encodeControlMessage(NewTestMessage));
    const RecordSpec start{0, 0, 0};
    put(encodeDataMessage(header_, {&start, 1}));
}

void TestSender::record(int sensor, int metres, qint64 splitMs)
{
    if (!open_)
        return;
    const RecordSpec r{sensor, metres, splitMs};
    put(encodeDataMessage(header_, {&r, 1}));
}

void TestSender::end()
{
    if (!open_)
        return;
    open_ = false;
    put(encodeControlMessage(EndOfTestMessage));
}

void TestSender::discard()
{
    if (!open_)
        return;
    open_ = false;
    put(encodeControlMessage(DiscardTestMessage));
}

void TestSender::put(const QByteArray& message)
{
    queue_.push_back(message);
    flush();
}

bool TestSender::flush()
{
    // Stops at the first failed write, leaving that message at the front so order holds.
    while (!queue_.empty() && block_.isOpen() && block_.unread() < kSlotCount) {
        const QByteArray& m = queue_.front();
        if (!block_.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size())))
            break;
        queue_.pop_front();
    }
    return queue_.empty();
}

} // namespace zarnel::service
