#pragma once
// Runs the store writer, a second program writing the store while a test
// has it open, and waits for it. The including test target defines
// STORE_WRITER as the writer's file name (found beside the test).
#include <QProcess>
#include <QStringList>
#include "ChildStore.h"
#include "HelperPath.h"

namespace zarnel::test {

//   athlete <number> <name>       evaluation <number> <athlete>
inline bool runStoreWriter(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.start(helperPath(STORE_WRITER), QStringList{folder} + args + databaseArguments());
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (p.exitCode() != 0)
        qWarning("store_writer: %s", p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace zarnel::test
