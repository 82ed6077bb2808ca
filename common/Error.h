#pragma once
// The one error type of the suite's lower layers (store, tables, capture
// block). text() is what was thrown (it may carry the platform's phrases that
// the record dialogs translate); userText() is always Portuguese and is what
// the error box shows.
#include <QString>
#include <stdexcept>

namespace zarnel {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
    virtual QString userText() const { return text_; }

private:
    QString text_;
};

// Portuguese text for an SQLite result code (primary or extended), e.g.
// SQLITE_BUSY -> "o banco de dados está em uso por outro programa".
QString sqliteErrorText(int code);

// Portuguese text for a message the layer or the database engine produced in
// English; returns text unchanged when nothing is known about it.
QString portugueseErrorText(const QString& text);

} // namespace zarnel
