/*
 * Lets the capture service own the shared block. open creates or reuses the named memory and
 * semaphore, checks that both belong to this user, and holds an exclusive flock on the memory as
 * the sign of a live service. It also keeps unread messages left by an earlier run. write places
 * one message per slot and raises Count under the mutex. remove unlinks the names only when the
 * descriptor still refers to the file under /dev/shm, then releases the mapping, the semaphore and
 * the descriptor.
 */
#include "ServiceBlock.h"
#include "CaptureLiveness.h"
#include "MutexWait.h"
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarnel {

namespace {
void napMs(int ms)
{
    struct timespec ts {ms / 1000, long(ms % 1000) * 1000000L};
    ::nanosleep(&ts, nullptr);
}

QString systemError(const char* what)
{
    return QStringLiteral("falha do sistema em %1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

ServiceBlock::ServiceBlock() : names_(captureNames()) {}
ServiceBlock::ServiceBlock(CaptureNames names) : names_(std::move(names)) {}
ServiceBlock::~ServiceBlock() { remove(); }

bool ServiceBlock::open(QString* error)
{
    // A second open first releases whatever the previous one held.
    remove();
    // Releases whatever was acquired so far and reports why; error may be null.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (view_)
            ::munmap(view_, kBlockSize);
        view_ = nullptr;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (mutex_ != SEM_FAILED)
            ::sem_close(mutex_);
        mutex_ = SEM_FAILED;
        return false;
    };

    fd_ = ::shm_open(names_.memory.constData(), O_RDWR | O_CREAT, 0600);
    if (fd_ < 0)
        return fail(systemError("shm_open"));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_uid != ::geteuid())
        return fail(QStringLiteral("o bloco de captura %1 pertence a outro usuário").arg(QString::fromLatin1(names_.memory)));

    // plix probes the lock for an instant; only a lasting refusal means a
    // live service.
    bool locked = false;
    // It makes up to 50 tries 10 ms apart, about half a second, so a brief probe by plix is not
    // mistaken for a running service.
    for (int attempt = 0; attempt < 50 && !locked; ++attempt) {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
        if (!locked) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return fail(systemError("flock"));
            napMs(10);
        }
    }
    if (!locked)
        return fail(QStringLiteral("outro serviço de captura já está em execução com o bloco %1").arg(QString::fromLatin1(names_.memory)));

    // A block of any other size is resized, and its header is reset instead of reusing its old
    // indices.
    const bool fullSize = st.st_size == off_t(kBlockSize);
    if (!fullSize && ::ftruncate(fd_, off_t(kBlockSize)) != 0)
        return fail(systemError("ftruncate"));
    void* v = ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (v == MAP_FAILED)
        return fail(systemError("mmap"));
    view_ = v;

    mutex_ = ::sem_open(names_.mutex.constData(), O_CREAT, 0600, 1);
    if (mutex_ == SEM_FAILED)
        return fail(systemError("sem_open"));
    if (::stat(names_.mutexFile().constData(), &st) == 0 && st.st_uid != ::geteuid())
        return fail(QStringLiteral("o sincronizador %1 pertence a outro usuário").arg(QString::fromLatin1(names_.mutex)));

    // A mutex left held by a process that died is taken over.
    lockMutexRecovering(mutex_);
    CaptureHeader* h = header();
    // Messages a dead service wrote and plix has not taken yet were
    // delivered: a restarted service goes on after them instead of wiping
    // them. Read and count are taken under the mutex, as plix moves both.
    const qint32 count = loadField(h->Count);
    const qint32 read = loadField(h->ReadIndex);
    keptUnread_ = 0;
    // Example: read 30 and count 5 give WriteIndex (29+5)%kSlotCount+1 = 35, just past the last
    // unread slot, and the index wraps to 1 at the end of the ring.
    if (fullSize && count > 0 && count <= kSlotCount && read >= 1 && read <= kSlotCount) {
        keptUnread_ = count;
        storeField(h->WriteIndex, (read - 1 + count) % kSlotCount + 1);
    } else {
        storeField(h->ReadIndex, 1);
        storeField(h->WriteIndex, 1);
        storeField(h->Count, 0);
    }
    unlockMutex(mutex_);
    return true;
}

bool ServiceBlock::write(const uchar* data, int size, const std::function<bool()>& shouldStop)
{
    if (!view_)
        return false;
    CaptureHeader* h = header();
    // A full ring makes the writer nap in 2 ms steps until a reader frees a slot or shouldStop
    // says to give up.
    while (loadField(h->Count) >= kSlotCount) {
        if (shouldStop && shouldStop())
            return false;
        napMs(2);
    }
    int k = loadField(h->WriteIndex);
    if (k < 1 || k > kSlotCount)
        k = 1;
    uchar* s = slot(k);
    // The slot's unused tail is zeroed so no bytes of an older message remain after the new one.
    const int n = qBound(0, size, kSlotSize);
    std::memcpy(s, data, std::size_t(n));
    std::memset(s + n, 0, std::size_t(kSlotSize - n));
    storeField(h->WriteIndex, nextSlot(k));
    // Only the change to Count is made under the mutex, since the reader also decrements it.
    lock();
    storeField(h->Count, loadField(h->Count) + 1);
    unlock();
    return true;
}

int ServiceBlock::unread() const { return view_ ? loadField(header()->Count) : 0; }

void ServiceBlock::remove()
{
    if (fd_ >= 0 && sameFile(fd_, names_.memoryFile().constData())) {
        ::shm_unlink(names_.memory.constData());
        ::sem_unlink(names_.mutex.constData());
    }
    if (view_)
        ::munmap(view_, kBlockSize);
    view_ = nullptr;
    if (mutex_ != SEM_FAILED)
        ::sem_close(mutex_);
    mutex_ = SEM_FAILED;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void ServiceBlock::lock() { lockMutexRecovering(mutex_); }

void ServiceBlock::unlock() { unlockMutex(mutex_); }

} // namespace zarnel
