/*
 * Test folders and checks: folder digests, a search for platform English words, and two RAII
 * folders. SmallDisk mounts a sized tmpfs, or failing that sets RLIMIT_FSIZE for this process only
 * between engage and release. ReadOnlyFolder remounts its tmpfs read-only or clears its write
 * bits, then probes with a real write. The destructors restore limits and permissions and unmount
 * lazily.
 */
#include "BadFolders.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

namespace zarnel::test {

QByteArray fileDigest(const QString& file)
{
    QFile f(file);
    // An unreadable file gets a fixed marker instead of a digest, so two unreadable states still
    // compare equal.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(unreadable)");
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

QMap<QString, QByteArray> folderDigest(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, fileDigest(dir.filePath(name)));
    return out;
}

QString englishIn(const QString& text)
{
    static const QRegularExpression words(
        QStringLiteral("\\b(database|file|unable|locked|error|disk|malformed|permission|denied|such|"
                       "directory|space|device|large|read-only|failed|cannot|not)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = words.match(text);
    // Returns the first matching word so that a test can name it in its failure.
    return m.hasMatch() ? m.captured(0) : QString();
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : folder_(folder), bytes_(bytes)
{
    QDir().mkpath(folder_);
    const QByteArray options = "size=" + QByteArray::number(bytes_);
    // BADINPUT_NO_MOUNT=1 tries the fallback where mounting works.
    mounted_ = qgetenv("BADINPUT_NO_MOUNT") != "1"
        && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, options.constData()) == 0;
    // Only records that the fallback was chosen; engage() clears it when setrlimit fails.
    limited_ = !mounted_;
}

SmallDisk::~SmallDisk()
{
    release();
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void SmallDisk::engage()
{
    if (!limited_ || engaged_)
        return;
    // Ignored so that an over-limit write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = rlim_t(bytes_);
    engaged_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
    limited_ = engaged_;
}

void SmallDisk::release()
{
    if (engaged_)
        setrlimit(RLIMIT_FSIZE, &old_);
    engaged_ = false;
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : folder_(folder)
{
    QDir().mkpath(folder_);
    // A tmpfs of its own, so it can be remounted read-only once filled.
    mounted_ = qgetenv("BADINPUT_NO_MOUNT") != "1"
        && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=8m") == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    // Gives the owner write permission back so the test can delete the folder.
    if (chmodded_)
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ReadOnlyFolder::lock()
{
    if (mounted_)
        return ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0
            && holds();
    chmodded_ = QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    return chmodded_ && holds();
}

bool ReadOnlyFolder::holds() const
{
    QTemporaryFile probe(QDir(folder_).filePath(QStringLiteral("probe-XXXXXX")));
    // Failing to create the probe is what shows the folder refuses writes; a probe that did open
    // is removed when it goes out of scope.
    return !probe.open();
}

} // namespace zarnel::test
