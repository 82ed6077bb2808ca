#pragma once
// Turns every letter typed or pasted into an edit to upper case (accented
// letters included), so the edit shows what will be stored.
#include <QValidator>

namespace zarnel {

class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace zarnel
