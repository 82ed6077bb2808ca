#pragma once
#include <QString>

namespace zarnel {

// The data folder (DataFolder.h): ZARNEL_HOME, the folder of the executable
// in a build tree, the user's or the laboratory's folder when installed. The
// user's folder is created when first asked for. The store and the work
// tables live here.
QString programFolder();

// Path of a file in the program folder.
QString programFile(const QString& name);

// True when the folder can be written (a probe file is created and removed).
bool folderWritable(const QString& folder);

} // namespace zarnel
