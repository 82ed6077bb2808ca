/*
 * Builds the shared-memory and semaphore names from a filtered suffix, and the /dev/shm paths
 * where those objects appear as files. The parameterless captureNames reads the suffix from the
 * environment.
 */
#include "CaptureNames.h"
#include <QtGlobal>

namespace zarnel {

namespace {
QByteArray sanitise(const QByteArray& suffix)
{
    QByteArray out;
    for (char c : suffix) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '-' || c == '_' || c == '.';
        if (ok)
            out += c;
        // The count is checked after each kept character, so dropped characters never count toward
        // the limit of 40.
        if (out.size() == 40)
            break;
    }
    return out;
}
} // namespace

QByteArray CaptureNames::memoryFile() const { return "/dev/shm" + memory; }
// glibc keeps named semaphores as "sem.<name>" files in /dev/shm.
QByteArray CaptureNames::mutexFile() const { return "/dev/shm/sem." + mutex.mid(1); }

CaptureNames captureNames(const QByteArray& suffix)
{
    const QByteArray s = sanitise(suffix);
    return CaptureNames{"/qlvplixeira" + s, "/qlvmplixeira" + s};
}

CaptureNames captureNames() { return captureNames(qgetenv("ZARNEL_SHM_SUFFIX")); }

} // namespace zarnel
