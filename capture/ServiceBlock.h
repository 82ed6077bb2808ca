#pragma once
// The capture service's side of the block: creates it (or takes over one
// left by a dead service), keeps the liveness lock plix looks for, writes
// messages into the ring and removes the block when done. Used by
// capture-sim and by the tests.
#include "CaptureLayout.h"
#include "CaptureNames.h"
#include <QString>
#include <functional>
#include <semaphore.h>

namespace zarnel {

class ServiceBlock {
public:
    ServiceBlock();
    explicit ServiceBlock(CaptureNames names);
    ~ServiceBlock();
    ServiceBlock(const ServiceBlock&) = delete;
    ServiceBlock& operator=(const ServiceBlock&) = delete;

    // Creates the block, takes the liveness lock and sets the header to
    // Count 0, ReadIndex 1, WriteIndex 1. False, with a reason, when another
    // live service holds the block or the system refuses.
    bool open(QString* error = nullptr);
    bool isOpen() const { return view_ != nullptr; }

    // Writes one message into the slot at WriteIndex and then, under the
    // mutex, counts it. At most one slot is written, so a longer message is
    // cut at the slot's end (its length field is left as given). While the
    // ring is full it waits, asking shouldStop between naps; false when it
    // gave up that way.
    bool write(const uchar* data, int size, const std::function<bool()>& shouldStop = {});

    // Messages written and not yet taken.
    int unread() const;
    // Unread messages of a dead service's block, kept at open.
    int keptUnread() const { return keptUnread_; }

    // Unlinks the names, unmaps the block and drops the liveness lock.
    void remove();

    CaptureHeader* header() const { return static_cast<CaptureHeader*>(view_); }
    uchar* slot(int k) const { return slotAddress(view_, k); }
    const CaptureNames& names() const { return names_; }

private:
    void lock();
    void unlock();

    CaptureNames names_;
    int fd_ = -1;
    sem_t* mutex_ = SEM_FAILED;
    void* view_ = nullptr;
    int keptUnread_ = 0;
};

} // namespace zarnel
