#pragma once
// Why a file could not be created or written, in Portuguese: the platform's
// own texts are English and would reach the user half-translated.
#include <QString>

namespace zarnel {

// The reason for errno value err (taken right after the failed call); when
// err says nothing useful, the state of path's folder (missing, read-only,
// full) decides. Never empty.
QString fileErrorReason(int err, const QString& path);

} // namespace zarnel
