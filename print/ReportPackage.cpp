/*
 * A report package is the viewer stub copied byte for byte, then the report's text lines, then a
 * fixed-size trailer recording where the text begins. BeginPackage opens the output and copies the
 * stub, and WritePackageLine appends lines. FinishPackage writes the trailer, commits, marks the
 * file executable and starts it. A failure throws PackageError, and once the output exists it is
 * dropped unfinished.
 */
#include "ReportPackage.h"
#include "WholeFile.h"
#include "common/Cp1252.h"
#include "common/FileErrorText.h"
#include "common/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <cerrno>
#include <cstring>

namespace zarnel {

QString viewerStubPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mlq.dll"));
}

void startPackage(const QString& path, bool maximised)
{
    QStringList args;
    if (maximised)
        args << QStringLiteral("--maximized");
    // The absolute path lets the detached process start no matter which folder is current; the
    // program folder becomes its working folder.
    QProcess::startDetached(QFileInfo(path).absoluteFilePath(), args, programFolder());
}

ReportPackage::ReportPackage(const QString& stubPath)
    : stubPath_(stubPath.isEmpty() ? viewerStubPath() : stubPath), starter(startPackage)
{
}

ReportPackage::~ReportPackage() = default;

// Byte 0 is 1, bytes 1 to 8 hold textOffset little-endian, bytes 9 to 13 the five marker
// characters, and the rest up to kTrailerSize stays zero.
QByteArray ReportPackage::trailer(qint64 textOffset)
{
    QByteArray t(kTrailerSize, '\0');
    t[0] = 1;
    qToLittleEndian<qint64>(textOffset, t.data() + 1);
    std::memcpy(t.data() + 9, "KW1.0", 5);
    return t;
}

void ReportPackage::fail(const QString& what)
{
    file_.reset(); // the temporary file goes; an earlier package stays
    throw PackageError(what);
}

void ReportPackage::BeginPackage(const QString& path)
{
    file_.reset();
    path_ = path;
    LineCount = 0;
    QFile stub(stubPath_);
    // A missing path or a directory gets its own message before open is tried.
    if (!QFileInfo(stubPath_).isFile())
        throw PackageError(QStringLiteral("Não foi possível abrir o visualizador \"%1\": o arquivo não foi encontrado.")
                               .arg(QDir::toNativeSeparators(stubPath_)));
    // Cleared so fileErrorReason reads the errno that open itself left.
    errno = 0;
    if (!stub.open(QIODevice::ReadOnly))
        throw PackageError(QStringLiteral("Não foi possível abrir o visualizador \"%1\": %2")
                               .arg(QDir::toNativeSeparators(stubPath_), fileErrorReason(errno, stubPath_)));
    file_ = std::make_unique<WholeFile>(path);
    if (!file_->open())
        fail(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), fileErrorReason(file_->error(), path)));
    QByteArray chunk;
    // The stub is copied in 1048576-byte blocks. An empty read ends the loop both at end of file
    // and on error; the check below tells them apart.
    while (!(chunk = stub.read(1 << 20)).isEmpty()) {
        if (!file_->write(chunk))
            failWriting();
    }
    if (stub.error() != QFileDevice::NoError)
        fail(QStringLiteral("Não foi possível ler o visualizador \"%1\": %2")
                 .arg(QDir::toNativeSeparators(stubPath_), fileErrorReason(EIO, stubPath_)));
    // The text starts right after the stub: a 300000-byte stub gives textOffset_ 300000, which the
    // trailer records.
    textOffset_ = file_->size();
}

void ReportPackage::failWriting()
{
    // Read before fail resets file_, which would lose the error.
    const int err = file_ ? file_->error() : 0;
    // The half-written temporary file goes; an earlier package of that name stays.
    fail(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2. O relatório não foi gerado.")
             .arg(QDir::toNativeSeparators(path_), fileErrorReason(err, path_).chopped(1)));
}

void ReportPackage::WritePackageLine(const QByteArray& bytes)
{
    if (!file_)
        throw PackageError(QStringLiteral("Nenhum relatório está sendo gravado."));
    // The bytes go out as given, with no line ending added; LineCount counts the calls.
    if (!file_->write(bytes))
        failWriting();
    ++LineCount;
}

void ReportPackage::WritePackageLine(const QString& text)
{
    WritePackageLine(toCp1252(text));
}

void ReportPackage::FinishPackage(const QString& path)
{
    if (!file_)
        throw PackageError(QStringLiteral("Nenhum relatório está sendo gravado."));
    const QByteArray t = trailer(textOffset_);
    if (!file_->write(t) || !file_->commit())
        failWriting();
    file_.reset();
    // After the commit the output is complete; execute permission for every class lets
    // startPackage run it.
    QFile done(path);
    done.setPermissions(done.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser
                        | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    if (starter)
        starter(path, true);
}

} // namespace zarnel
