#pragma once
// A program folder of its own for a fuzz target's store or files, in memory
// (/dev/shm) when the system has it: an input runs many small commits.
#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>

class FuzzFolder {
public:
    // The process id in the name tells scripts/fuzz.sh what a dead run left.
    FuzzFolder() : dir_(base() + QStringLiteral("/zarnel-fuzz-%1-XXXXXX").arg(qint64(::getpid()))) {}
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    static QString base()
    {
        const QDir shm(QStringLiteral("/dev/shm"));
        return shm.exists() ? shm.path() : QDir::tempPath();
    }
    QTemporaryDir dir_;
};
