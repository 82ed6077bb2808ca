#pragma once
// Folders that refuse writes or fill up, for the bad-input tests: a small
// tmpfs (or, where mounting is not allowed, a file-size limit on this
// process), a read-only folder that holds even for root, and a digest of a
// folder's files to show that nothing was changed.
#include <QMap>
#include <QByteArray>
#include <QString>
#include <sys/resource.h>

namespace zarnel::test {

// Name -> SHA-256 of every regular file directly in folder.
QMap<QString, QByteArray> folderDigest(const QString& folder);
QByteArray fileDigest(const QString& file);

// The English words of the platform's own messages; a text shown to a user
// must hold none of them.
QString englishIn(const QString& text);

// A folder that holds only `bytes` bytes. mounted(): a tmpfs of that size is
// mounted on it (needs root and the right to mount). Otherwise limited():
// this process may not write any file past `bytes` (writes fail with EFBIG,
// SIGXFSZ ignored) while engaged. The environment variable
// BADINPUT_NO_MOUNT=1 forces the limit where mounting works.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    bool limited() const { return limited_; }
    bool usable() const { return mounted_ || limited_; }
    // Starts the size limit now (the fallback limits every file of the
    // process, so it is taken only around the action under test).
    void engage();
    void release();

private:
    QString folder_;
    qint64 bytes_;
    bool mounted_ = false;
    bool limited_ = false;
    bool engaged_ = false;
    rlimit old_{};
};

// folder made read-only after fill() put its files in: a tmpfs remounted
// read-only when this process may mount, otherwise the folder's write bits
// cleared (which does not hold for root). holds(): writing there fails.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    // Makes it read-only; false when that cannot be done here.
    bool lock();
    bool holds() const;

private:
    QString folder_;
    bool mounted_ = false;
    bool chmodded_ = false;
};

} // namespace zarnel::test
