#pragma once
#include <QString>
#include <stdexcept>

namespace zarnel {

// A list or export that cannot be written; the text is for the user.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

} // namespace zarnel
