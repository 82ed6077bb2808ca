#pragma once
// The POSIX names of the capture block and its mutex.
//
// The environment variable ZARNEL_SHM_SUFFIX, when set, is appended to both
// names (only letters, digits, '-', '_' and '.' are kept, at most 40 of them),
// so tests and demos can run in a private namespace of names without touching
// the block of a real capture service. plix and capture-sim read it alike.
#include <QByteArray>

namespace zarnel {

struct CaptureNames {
    QByteArray memory;    // "/qlvplixeira" + suffix
    QByteArray mutex;     // "/qlvmplixeira" + suffix
    QByteArray memoryFile() const; // the block's file under /dev/shm
    QByteArray mutexFile() const;  // the semaphore's file under /dev/shm
};

// Names for the given suffix (sanitised as above).
CaptureNames captureNames(const QByteArray& suffix);
// Names for the suffix in ZARNEL_SHM_SUFFIX.
CaptureNames captureNames();

} // namespace zarnel
