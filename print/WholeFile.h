#pragma once
// A file written whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only when complete. Every
// short write is seen: the temporary file is written unbuffered from a
// buffer of our own, because a buffered write that the disk takes only in
// part (disk full, file too large) could be reported as done.
#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

namespace zarnel {

class WholeFile {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile(); // not committed: the temporary file goes
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Each returns false on failure, with error() the errno of the failed
    // call (0 when none was set); the temporary file is then removed.
    bool open();
    bool write(const QByteArray& bytes);
    bool commit();
    void cancel();

    qint64 size() const { return written_ + buffer_.size(); }
    int error() const { return error_; }
    const QString& path() const { return path_; }

private:
    bool flush();
    bool fail();
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray buffer_;
    qint64 written_ = 0;
    int error_ = 0;
};

} // namespace zarnel
