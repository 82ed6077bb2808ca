#pragma once
// The capture block as plix sees it: POSIX shared memory with a named
// semaphore standing in for the mutex that guards Count.
#include "CaptureLayout.h"
#include "CaptureNames.h"
#include "common/Error.h"
#include <QString>
#include <semaphore.h>
#include <stdexcept>

namespace zarnel {

// A creation failure; message() is the text the user would be shown.
class CaptureBlockError : public Error {
public:
    explicit CaptureBlockError(const QString& message) : Error(message) {}
    QString message() const { return text(); }
};

class tmap {
public:
    // Names from ZARNEL_SHM_SUFFIX unless given.
    tmap();
    explicit tmap(CaptureNames names);
    ~tmap();
    tmap(const tmap&) = delete;
    tmap& operator=(const tmap&) = delete;

    // Opens or creates the mutex and the block and maps the whole block.
    // Throws CaptureBlockError with the user's message; whatever was obtained
    // before the failure is released. Existed() is true when a live capture
    // service holds the block; otherwise the block counts as this object's
    // own, its header is initialised and Destroy removes it.
    void Create(bool AllowExisting);
    // Unmaps the block and closes the handles; removes the block and the
    // mutex if this object created them, no service has taken them over and
    // no message waits unread in them (those are kept for the next start).
    void Destroy();
    // Whether Destroy left (or would leave) the block for its unread
    // messages.
    bool keptForUnread() const { return keptForUnread_; }
    // Waits for the mutex; nothing if already held. A mutex left held by a
    // process that died is taken over after a short wait, never a hang.
    void Lock();
    // How many times Lock took the mutex over from a dead holder.
    int recoveredLocks() const { return recovered_; }
    // Releases the mutex if held.
    void Unlock();

    bool Existed() const { return existed_; }
    // Whether a live capture service holds the block right now (its
    // liveness lock); a service may die while plix runs.
    bool ServiceRunning() const;
    // Messages a dead service left unread in its block, found by Create and
    // kept in the ring instead of being wiped (0 when none).
    int Leftover() const { return leftover_; }
    bool Owned() const { return owned_; }
    // Start of the mapped block (the header), or nullptr before Create.
    CaptureHeader* Header() const { return static_cast<CaptureHeader*>(view_); }
    // Slot k (1 to 16384) of the mapped block; nullptr when out of range.
    uchar* Slot(int k) const { return slotAddress(view_, k); }
    const CaptureNames& names() const { return names_; }

private:
    void removeStaleBlock();
    void holdNames();

    CaptureNames names_;
    int mappingFd_ = -1;
    // plix's shared lock on the mutex's file while it uses the block: a
    // start that finds no lock there and no service knows the block stale.
    int holdFd_ = -1;
    bool keptForUnread_ = false;
    sem_t* mutex_ = SEM_FAILED;
    void* view_ = nullptr;
    bool owned_ = false;
    bool existed_ = false;
    bool createdHere_ = false;
    int recovered_ = 0;
    int leftover_ = 0;
};

} // namespace zarnel
