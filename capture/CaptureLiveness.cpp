/*
 * Tells a live capture service from a leftover block by probing its flock, and compares file
 * identity by device and inode.
 */
#include "CaptureLiveness.h"
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace zarnel {

bool heldByService(int blockFd)
{
    if (blockFd < 0)
        return false;
    int rc;
    do {
        // Retried on signal interruption.
        rc = ::flock(blockFd, LOCK_SH | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Getting the lock means no one holds an exclusive lock, so it is released at once.
    if (rc == 0) {
        ::flock(blockFd, LOCK_UN);
        return false;
    }
    // Any other error counts as not held.
    return errno == EWOULDBLOCK;
}

bool sameFile(int fd, const char* path)
{
    struct stat a {}, b {};
    if (::fstat(fd, &a) != 0 || ::stat(path, &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace zarnel
