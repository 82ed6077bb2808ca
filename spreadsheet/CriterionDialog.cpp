/*
 * Builds the modal criterion dialog: a read-only field box, a combo holding the five operator
 * captions, and an upper-casing value box. Its three buttons end it with Accepted, Rejected or
 * Ignore. The caller fills campo, runs the dialog, then reads criter's index and valor's text
 * according to the result. Each time it is shown, it centres itself on its screen and puts the
 * focus back in the value box.
 */
#include "CriterionDialog.h"
#include "CriteriaList.h"
#include "catalogues/Fonts.h"
#include "catalogues/UpperCaseValidator.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace zarnel {

TForm7::TForm7(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Critério de Seleção"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(courierNewFont(13));
    setModal(true);

    auto* grid = new QGridLayout(this);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    campo = new QLineEdit(this);
    campo->setObjectName(QStringLiteral("campo"));
    campo->setReadOnly(true);
    campo->setEnabled(false);
    // The field box is wide enough for 16 'M' characters in the dialog's font.
    campo->setMinimumWidth(campo->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    criter = new QComboBox(this);
    criter->setObjectName(QStringLiteral("criter"));
    // The captions come in operator-code order, so the combo's index is the operator digit passed
    // to CriteriaList::set.
    criter->addItems(CriteriaList::operatorCaptions());
    criter->setMaxVisibleItems(5);
    criter->setEditable(false);
    // Equal is preselected.
    criter->setCurrentIndex(0);
    valor = new QLineEdit(this);
    valor->setObjectName(QStringLiteral("valor"));
    valor->setValidator(new UpperCaseValidator(valor));
    valor->setMinimumWidth(valor->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);

    grid->addWidget(label(QStringLiteral("Campo"), campo), 0, 0);
    grid->addWidget(label(QStringLiteral("Critério"), criter), 0, 1);
    grid->addWidget(label(QStringLiteral("Valor"), valor), 0, 2);
    grid->addWidget(campo, 1, 0);
    grid->addWidget(criter, 1, 1);
    grid->addWidget(valor, 1, 2);

    Button3 = new QPushButton(QStringLiteral("Remover este Critério"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // With auto-default off, focusing this button does not take over Enter. Only Confirmar reacts
    // to Enter.
    Button3->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Confirmar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter typed in valor confirms the dialog.
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    // Ignore is 2, which cannot be confused with Rejected (0) or Accepted (1).
    connect(Button3, &QPushButton::clicked, this, [this] { done(Ignore); });
    valor->setFocus();
}

void TForm7::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the screen.
    if (const QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        // The offset is half of the outer frame size, so the whole window, title bar included,
        // ends up centred in the available area.
        move(r.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    // Focus goes to the value each time the dialog is shown, not only once in the constructor.
    valor->setFocus();
}

} // namespace zarnel
