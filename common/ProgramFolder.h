#pragma once
#include <QString>

namespace zarnel {

// The folder of the running executable, unless ZARNEL_HOME names another one.
// The store and the work tables live here.
QString programFolder();

// Path of a file in the program folder.
QString programFile(const QString& name);

// True when the folder can be written (a probe file is created and removed).
bool folderWritable(const QString& folder);

} // namespace zarnel
