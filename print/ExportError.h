#pragma once
#include <QString>
#include "common/Error.h"
#include <stdexcept>

namespace zarnel {

// A list or export that cannot be written; the text is for the user.
class ExportError : public Error {
public:
    using Error::Error;
};

} // namespace zarnel
