/*
 * Explains a failed file write in Portuguese. A known errno picks a fixed sentence. Otherwise the
 * target's folder is checked in turn for being missing, not writable or nearly full, before a
 * generic sentence that carries the code.
 */
#include "FileErrorText.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/statvfs.h>

namespace zarnel {

namespace {

QString reasonOf(int err)
{
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, hence the guard; a quota overrun reads as a full
    // disk.
    case EDQUOT:
#endif
        return QStringLiteral("o disco está cheio.");
    case EFBIG: return QStringLiteral("o arquivo passou do tamanho máximo que o disco aceita.");
    case EACCES:
    case EPERM: return QStringLiteral("não há permissão para gravar nessa pasta.");
    case EROFS: return QStringLiteral("o disco está protegido contra gravação.");
    case ENOENT: return QStringLiteral("a pasta não existe.");
    case ENOTDIR: return QStringLiteral("o caminho não é uma pasta.");
    case EISDIR: return QStringLiteral("há uma pasta com esse nome.");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("o arquivo está em uso por outro programa.");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco.");
    case EMFILE:
    case ENFILE: return QStringLiteral("há arquivos abertos demais.");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais.");
    default: return QString();
    }
}

} // namespace

QString fileErrorReason(int err, const QString& path)
{
    if (const QString r = reasonOf(err); !r.isEmpty())
        return r;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("a pasta não existe.");
    // The probe is a temporary object, so the file it creates is removed at the end of this
    // statement.
    if (!QTemporaryFile(QDir(folder).filePath(QStringLiteral(".zarnel-probe-XXXXXX"))).open())
        return QStringLiteral("a pasta não permite gravação.");
    struct statvfs s {};
    // Space left to unprivileged users below 64 KiB counts as full: 10 blocks of 4096 bytes give
    // 40960, under 65536.
    if (statvfs(QFile::encodeName(folder).constData(), &s) == 0 && quint64(s.f_bavail) * s.f_frsize < 64 * 1024)
        return QStringLiteral("o disco está cheio.");
    return err ? QStringLiteral("erro de gravação (código %1 do sistema).").arg(err)
               : QStringLiteral("erro de gravação no disco.");
}

} // namespace zarnel
