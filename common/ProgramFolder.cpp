#include "ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

namespace zarnel {

QString programFolder()
{
    const QByteArray home = qgetenv("ZARNEL_HOME");
    if (!home.isEmpty())
        return QDir(QString::fromLocal8Bit(home)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString& name)
{
    return QDir(programFolder()).filePath(name);
}

bool folderWritable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zarnel-probe-XXXXXX")));
    return probe.open();
}

} // namespace zarnel
