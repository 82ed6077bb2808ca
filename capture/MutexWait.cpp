/*
 * Uses a POSIX semaphore as a mutex whose holder may die. The lock waits until an absolute
 * CLOCK_REALTIME deadline, and the unlock posts only when the count is zero.
 */
#include "MutexWait.h"
#include <cerrno>
#include <ctime>

namespace zarnel {

bool lockMutexRecovering(sem_t* mutex, int timeoutMs)
{
    struct timespec until {};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    // Carries a full second out of tv_nsec, which sem_timedwait requires to stay below one
    // billion.
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (::sem_timedwait(mutex, &until) == 0)
            return false;
        if (errno == EINTR)
            continue;
        // ETIMEDOUT: the holder is gone; its place is ours now.
        return true;
    }
}

void unlockMutex(sem_t* mutex)
{
    int value = 0;
    if (::sem_getvalue(mutex, &value) == 0 && value > 0)
        return;
    ::sem_post(mutex);
}

} // namespace zarnel
