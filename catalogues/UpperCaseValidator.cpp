#include "UpperCaseValidator.h"
#include "common/TextFormats.h"

namespace zarnel {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    // One character for one: the cursor position stays valid.
    input = upperAccents(input);
    return Acceptable;
}

} // namespace zarnel
