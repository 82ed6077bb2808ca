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

namespace zarnel {

// A post, edit or delete found its row gone: another program deleted it.
// The text names the row and says what was not stored.
class RowGoneError : public DatasetError {
public:
    explicit RowGoneError(const QString& text) : DatasetError(text) {}
    QString userText() const override { return text(); }
};

// The row under the key is no longer the one shown: another program deleted
// it and stored another under the same key. Nothing was written.
class RowReplacedError : public RowGoneError {
public:
    using RowGoneError::RowGoneError;
};

} // namespace zarnel
