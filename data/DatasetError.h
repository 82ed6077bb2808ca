#pragma once
#include <QString>
#include <stdexcept>

namespace zarnel {

// An error of the dataset layer or a refusal by a table rule. Its text is
// what the user sees (after the record dialogs' phrase translation).
class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace zarnel
