#include "ProgramFolder.h"
#include "DataFolder.h"
#include <QDir>
#include <QTemporaryFile>
#include <sys/stat.h>

namespace zarnel {

QString programFolder()
{
    const DataFolderChoice choice = chooseDataFolder(currentDataFolderInputs());
    if (choice.rule == DataFolderRule::User) {
        // Created on first start; only its owner reads it.
        if (!QDir(choice.path).exists() && QDir().mkpath(choice.path))
            QFile::setPermissions(choice.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (choice.rule == DataFolderRule::Laboratory) {
        // Every member of the lab's group writes the store and its journals.
        ::umask(S_IWOTH);
    }
    return choice.path;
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
