#include "tmap.h"
#include "CaptureLiveness.h"
#include "MutexWait.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarnel {

namespace {
const char* const kNoMutex = "Não foi possível obter acesso ao sincronizador. Programa cancelado.";
const char* const kNoMapping =
    "Não foi possível a criação do bloco de memoria compartilhado! Programa cancelado.";
const char* const kNoView = "Não foi possível acessar ao bloco de memoria compartilhado! Programa cancelado.";

// Names are global to the machine: refuse objects another user planted.
bool ownedByMe(const struct stat& st) { return st.st_uid == ::geteuid(); }

// Messages waiting in a header that is in range (0 when none or not sound).
int unreadIn(const CaptureHeader* h)
{
    const qint32 count = loadField(h->Count);
    const qint32 read = loadField(h->ReadIndex);
    const qint32 write = loadField(h->WriteIndex);
    const bool sound = count > 0 && count <= kSlotCount && read >= 1 && read <= kSlotCount && write >= 1
                       && write <= kSlotCount;
    return sound ? count : 0;
}
} // namespace

tmap::tmap() : names_(captureNames()) {}
tmap::tmap(CaptureNames names) : names_(std::move(names)) {}
tmap::~tmap() { Destroy(); }

void tmap::removeStaleBlock()
{
    // A block whose creator died (a killed plix, a dead service) stays in
    // /dev/shm for good unless a start removes it: when no service and no
    // plix holds it and it keeps no unread message.
    const int fd = ::shm_open(names_.memory.constData(), O_RDWR, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    bool stale = ::fstat(fd, &st) == 0 && ownedByMe(st) && !heldByService(fd);
    int lockFd = -1;
    if (stale) {
        lockFd = ::open(names_.mutexFile().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // Another plix holds its shared lock there while it runs.
        if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
            stale = false;
    }
    if (stale && st.st_size >= off_t(sizeof(CaptureHeader))) {
        void* v = ::mmap(nullptr, sizeof(CaptureHeader), PROT_READ, MAP_SHARED, fd, 0);
        if (v == MAP_FAILED)
            stale = false;
        else {
            stale = unreadIn(static_cast<const CaptureHeader*>(v)) == 0;
            ::munmap(v, sizeof(CaptureHeader));
        }
    }
    if (stale) {
        ::shm_unlink(names_.memory.constData());
        ::sem_unlink(names_.mutex.constData());
    }
    if (lockFd >= 0)
        ::close(lockFd);
    ::close(fd);
}

void tmap::holdNames()
{
    holdFd_ = ::open(names_.mutexFile().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (holdFd_ >= 0)
        ::flock(holdFd_, LOCK_SH | LOCK_NB);
}

void tmap::Create(bool AllowExisting)
{
    Destroy();
    removeStaleBlock();
    auto fail = [this](const char* text) {
        Destroy();
        throw CaptureBlockError(QString::fromUtf8(text));
    };

    mutex_ = ::sem_open(names_.mutex.constData(), O_CREAT, 0600, 1);
    if (mutex_ == SEM_FAILED)
        fail(kNoMutex);
    struct stat st {};
    if (::stat(names_.mutexFile().constData(), &st) == 0 && !ownedByMe(st))
        fail(kNoMutex);

    mappingFd_ = ::shm_open(names_.memory.constData(), O_RDWR | O_CREAT, 0600);
    if (mappingFd_ < 0 || ::fstat(mappingFd_, &st) != 0 || !ownedByMe(st))
        fail(kNoMapping);

    existed_ = heldByService(mappingFd_);
    if (existed_ && !AllowExisting)
        fail(kNoMutex);
    if (!existed_) {
        // Nobody serves this block: it is ours, sized afresh.
        if (st.st_size != off_t(kBlockSize) && ::ftruncate(mappingFd_, off_t(kBlockSize)) != 0)
            fail(kNoMapping);
    } else if (st.st_size < off_t(kBlockSize)) {
        // Touching pages past the end of a short block would crash.
        fail(kNoMapping);
    }

    void* v = ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, mappingFd_, 0);
    if (v == MAP_FAILED)
        fail(kNoView);
    view_ = v;

    if (!existed_) {
        createdHere_ = true;
        CaptureHeader* h = Header();
        // A dead service's unread messages are complete tests: kept, so they
        // can still be taken, not wiped without a word.
        const int unread = st.st_size == off_t(kBlockSize) ? unreadIn(h) : 0;
        if (unread > 0) {
            leftover_ = unread;
        } else {
            storeField(h->ReadIndex, 1);
            storeField(h->WriteIndex, 1);
            storeField(h->Count, 0);
        }
    }
    Unlock();
    holdNames();
}

void tmap::Destroy()
{
    Unlock();
    const int unread = view_ ? unreadIn(Header()) : 0;
    if (view_) {
        ::munmap(view_, kBlockSize);
        view_ = nullptr;
    }
    if (mappingFd_ >= 0) {
        // Remove only our own block, not once a service has taken it over,
        // and not while it holds messages nobody has stored yet.
        // Another plix of this machine still using it keeps it too.
        const bool othersHold = holdFd_ >= 0 && ::flock(holdFd_, LOCK_EX | LOCK_NB) != 0;
        if (createdHere_ && !othersHold && !heldByService(mappingFd_)
            && sameFile(mappingFd_, names_.memoryFile().constData())) {
            keptForUnread_ = unread > 0;
            if (!keptForUnread_) {
                ::shm_unlink(names_.memory.constData());
                ::sem_unlink(names_.mutex.constData());
            }
        }
        ::close(mappingFd_);
        mappingFd_ = -1;
    }
    if (holdFd_ >= 0) {
        ::close(holdFd_);
        holdFd_ = -1;
    }
    if (mutex_ != SEM_FAILED) {
        ::sem_close(mutex_);
        mutex_ = SEM_FAILED;
    }
    createdHere_ = false;
    existed_ = false;
    leftover_ = 0;
}

bool tmap::ServiceRunning() const { return heldByService(mappingFd_); }

void tmap::Lock()
{
    if (owned_ || mutex_ == SEM_FAILED)
        return;
    if (lockMutexRecovering(mutex_))
        ++recovered_;
    owned_ = true;
}

void tmap::Unlock()
{
    if (!owned_)
        return;
    unlockMutex(mutex_);
    owned_ = false;
}

} // namespace zarnel
