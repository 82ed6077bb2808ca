/*
 * Writes through a QSaveFile opened unbuffered, collecting bytes in its own buffer and handing
 * them over in blocks of at least 64 KiB, so any short write is caught. Calls go open, then write,
 * then commit. Any failure records errno and cancels, so the target stays as it was.
 */
#include "WholeFile.h"
#include <QSaveFile>
#include <cerrno>

namespace zarnel {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
}

WholeFile::WholeFile(const QString& path) : path_(path) {}

WholeFile::~WholeFile() { cancel(); }

bool WholeFile::open()
{
    file_ = std::make_unique<QSaveFile>(path_);
    // A target still open in another program is replaced by rename, never
    // written in place.
    file_->setDirectWriteFallback(false);
    // errno is cleared first so that error() reads 0 when the failing call set none.
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    return true;
}

bool WholeFile::flush()
{
    if (!file_)
        return false;
    errno = 0;
    const qint64 n = file_->write(buffer_);
    if (n != buffer_.size())
        return fail();
    written_ += n;
    buffer_.clear();
    return true;
}

bool WholeFile::write(const QByteArray& bytes)
{
    if (!file_)
        return false;
    buffer_ += bytes;
    // Bytes stay buffered until 64 KiB gather, so a smaller write cannot fail here; commit flushes
    // the remainder.
    return buffer_.size() < kChunk || flush();
}

bool WholeFile::commit()
{
    if (!flush())
        return false;
    errno = 0;
    if (!file_->commit())
        return fail();
    // After the reset, write and commit return false and cancel does nothing.
    file_.reset();
    return true;
}

void WholeFile::cancel()
{
    if (file_)
        file_->cancelWriting();
    file_.reset();
    buffer_.clear();
}

bool WholeFile::fail()
{
    error_ = errno;
    cancel();
    return false;
}

} // namespace zarnel
