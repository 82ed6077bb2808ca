#pragma once
// ShowTextBox: a text in a modal, borderless window centred on the screen,
// read-only, with an "OK" button.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zarnel {

class TextBoxWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 530;
    static constexpr int ClientHeight = 120;

    TextBoxWindow(const QString& text, QWidget* parent = nullptr);
    QPlainTextEdit* textField() const { return memo_; }
    QPushButton* okButton() const { return ok_; }

private:
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Shows text modally; the window is destroyed afterwards.
void ShowTextBox(const QString& text, QWidget* parent = nullptr);

} // namespace zarnel
