#pragma once
// The programs a test starts (store_writer, capture-sim, plix...) are built
// into the test's own bin folder; they are found there at run time, so no
// compile line names the build folder and a build in another folder hits
// the compiler cache.
#include <QFileInfo>
#include <QString>

inline QString helperPath(const char* name)
{
    // /proc/self/exe, not QCoreApplication: some paths are read before the application exists.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path() + QLatin1Char('/')
        + QString::fromUtf8(name);
}
