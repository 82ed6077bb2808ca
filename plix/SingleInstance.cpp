/*
 * Takes two flock locks in files under the runtime folder. One is keyed on the data folder's real
 * path and the other on the capture block name. The folder lock is tried first, so a busy folder
 * is reported without the block being looked at. A plix that finds neither lock busy opens a local
 * server and writes its address into each lock file it can write. A later start that finds a lock
 * busy reads that address, sends the raise line and waits for the ok line.
 */
#include "SingleInstance.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarnel {

namespace {

// Both sides compare whole lines, newline included, and readLine(64) caps how much is read.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("ok\n");

QString runtimeFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime location the temp folder serves, which other users may share; Lock's
    // read-only fallback covers their files.
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

// "/qlvplixeira-e2e" -> "zarnel-plix-qlvplixeira-e2e.lock"
QString blockLockPath(const QByteArray& blockName)
{
    QByteArray name = blockName;
    // Slashes are dropped so the block name becomes one file name; "/a/b" and "/ab" therefore
    // share a lock.
    name.replace('/', "");
    return QDir(runtimeFolder()).filePath(QStringLiteral("zarnel-plix-%1.lock").arg(QString::fromLatin1(name)));
}

// The data folder's lock lives beside the block's, named after the folder's
// real path: nothing is added to the folder a user backs up or shares.
QString folderLockPath(const QString& dataFolder)
{
    const QFileInfo info(dataFolder);
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned absolute path
    // keys the lock instead.
    const QString real = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                            : info.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha1).toHex();
    // Only the first 16 hex digits of the SHA-1 go into the file name.
    return QDir(runtimeFolder()).filePath(QStringLiteral("zarnel-plix-pasta-%1.lock").arg(QString::fromLatin1(digest.left(16))));
}

} // namespace

struct SingleInstance::Lock {
    // Held means this process has the lock, and Busy means another process holds it. Unavailable
    // means the file could not be opened or flock failed for another reason.
    enum State { Held, Busy, Unavailable } state = Unavailable;
    int fd = -1;
    bool writable = false;
    QString path;

    explicit Lock(const QString& file) : path(file)
    {
        const QByteArray name = QFile::encodeName(file);
        // O_CLOEXEC keeps programs this process starts from inheriting the descriptor, and with it
        // the lock.
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        writable = fd >= 0;
        // Another user's lock file (a shared /tmp): a lock needs no write access.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            state = Held;
            return;
        }
        // A lock not held is closed here, so only a Held lock keeps a descriptor.
        state = errno == EWOULDBLOCK ? Busy : Unavailable;
        ::close(fd);
        fd = -1;
    }
    ~Lock()
    {
        if (fd >= 0)
            ::close(fd); // drops the lock; the file stays for the next plix
    }
    // The holder's server, for later starts to find it.
    void tell(const QString& address) const
    {
        // A lock held through a read-only descriptor cannot record the address.
        if (state != Held || !writable)
            return;
        const QByteArray text = QFile::encodeName(address) + '\n';
        // Without it a later start still ends; it just cannot bring this one forward.
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, text.constData(), size_t(text.size()), 0);
    }
    QString holder() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        // Only the first line is used, up to 4096 bytes and trimmed of its newline. An unreadable
        // file gives an empty address, which askToRaise treats as no answer.
        return QFile::decodeName(f.readLine(4096).trimmed());
    }
};

SingleInstance::SingleInstance(const QString& dataFolder, const QByteArray& blockName, QObject* parent)
    : QObject(parent), dataFolder_(dataFolder), blockName_(blockName)
{
    folderLock_ = std::make_unique<Lock>(folderLockPath(dataFolder));
    // A busy folder ends the checks: the block lock is never tried.
    if (folderLock_->state == Lock::Busy) {
        other_ = Holder::Folder;
        holderAddress_ = folderLock_->holder();
        return;
    }
    blockLock_ = std::make_unique<Lock>(blockLockPath(blockName));
    if (blockLock_->state == Lock::Busy) {
        other_ = Holder::Block;
        holderAddress_ = blockLock_->holder();
        // The folder lock this start may hold is let go, so a start refused over the block keeps
        // nothing.
        folderLock_.reset();
        return;
    }
    // Reached when neither lock is Busy. Either may still be Unavailable, in which case tell skips
    // it.
    listen();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen()
{
    // One server per data folder and block, named after both: a killed
    // plix's socket file is taken over by the next holder of the locks.
    const QByteArray key = QFile::encodeName(folderLockPath(dataFolder_)) + '\n' + blockName_;
    const QString address = QDir(runtimeFolder()).filePath(
        QStringLiteral("zarnel-plix-%1.socket")
            .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16))));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a socket file of the same name, such as one a killed holder left behind, so listen
    // can bind.
    QLocalServer::removeServer(address);
    if (!server_->listen(address))
        return; // later starts are still refused; they cannot bring this one forward
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Every pending connection is taken in turn, and each socket deletes itself once
        // disconnected.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // A partial line stays buffered until a later readyRead completes it.
                if (!s->canReadLine())
                    return;
                if (s->readLine(64) == kRaise) {
                    if (raise_)
                        raise_();
                    s->write(kRaised);
                    s->flush();
                }
                // Any first line, raise or not, ends the connection.
                s->disconnectFromServer();
            });
        }
    });
    // The address is written only after listen succeeded, so lock files never name a server that
    // failed to start.
    for (Lock* l : {folderLock_.get(), blockLock_.get()})
        if (l)
            l->tell(address);
}

bool SingleInstance::askToRaise(int ms) const
{
    // An empty address means the lock file was empty or unreadable.
    if (holderAddress_.isEmpty())
        return false;
    QLocalSocket s;
    s.connectToServer(holderAddress_);
    // Each wait gets the full ms, so the whole exchange can last several times ms.
    if (!s.waitForConnected(ms))
        return false;
    s.write(kRaise);
    if (!s.waitForBytesWritten(ms))
        return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(ms))
            return false;
    // True only when the reply is exactly the ok line.
    return s.readLine(64) == kRaised;
}

QString SingleInstance::refusalText(bool raised) const
{
    // The folder case names the folder as an absolute native path; the block case names the block.
    QString text = other_ == Holder::Folder
                       ? QStringLiteral("O Zarnel - Cronometragem já está aberto com esta pasta de dados:\n%1")
                             .arg(QDir::toNativeSeparators(QDir(dataFolder_).absolutePath()))
                       : QStringLiteral("O Zarnel - Cronometragem já está aberto recebendo os testes deste "
                                        "serviço de captura (bloco %1).")
                             .arg(QString::fromLatin1(blockName_));
    text += QStringLiteral("\n\nDois programas dividiriam os testes entre si; esta segunda cópia fecha sozinha "
                           "sem abrir nada.");
    if (raised)
        text += QStringLiteral("\nA janela do programa aberto foi trazida para a frente.");
    return text;
}

} // namespace zarnel
