#pragma once
#include "common/Error.h"

namespace zarnel {

// An error of the dataset layer or a refusal by a table rule. text() keeps
// the platform's phrases for the record dialogs' translation; userText() is
// Portuguese throughout.
class DatasetError : public Error {
public:
    explicit DatasetError(const QString& text) : Error(text) {}
    QString userText() const override { return portugueseErrorText(text()); }
};

} // namespace zarnel
