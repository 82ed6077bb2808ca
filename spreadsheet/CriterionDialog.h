#pragma once
// "Critério de Seleção": the field, one of the five operators and a value.
// It only returns OK, Ignore ("Remover este Critério") or Cancel; the caller
// reads criter and valor afterwards.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zarnel {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    // The dialog's results besides QDialog::Accepted (OK) and Rejected (Cancel).
    static constexpr int Ignore = 2;

    explicit TForm7(QWidget* parent = nullptr);

    QLineEdit* campo = nullptr;
    QComboBox* criter = nullptr;
    QLineEdit* valor = nullptr;
    QPushButton* Button1 = nullptr; // "Confirmar"
    QPushButton* Button2 = nullptr; // "Cancelar"
    QPushButton* Button3 = nullptr; // "Remover este Critério"

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace zarnel
