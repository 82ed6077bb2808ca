#pragma once
// Waiting for the named semaphore that stands in for the block's mutex.
//
// A POSIX semaphore is not released when its holder dies, unlike the
// platform's mutex. Holders keep it for a few instructions (one change of
// Count), so one still held after kHolderDeadMs belonged to a process that
// died holding it: the waiter then takes the mutex over instead of hanging
// for good.
#include <semaphore.h>

namespace zarnel {

inline constexpr int kHolderDeadMs = 2000;

// Waits for the mutex; after timeoutMs takes it over from a dead holder.
// Returns true when it was taken over. Interrupted waits go on.
bool lockMutexRecovering(sem_t* mutex, int timeoutMs = kHolderDeadMs);

// Releases the mutex, never raising it above one (a holder presumed dead
// that was only slow must not leave two free places behind).
void unlockMutex(sem_t* mutex);

} // namespace zarnel
