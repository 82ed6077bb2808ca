/*
 * Builds a read-only protocol catalogue over one Table. A fixed-width left panel holds only a
 * close button. On the right, a grid shows the Protocolo and Descrição columns above a read-only
 * memo bound to the Complemento field. The grid takes the focus when the dialog opens.
 * openProtocolCatalogue makes the dialog on the stack and runs it modally, so it lives only for
 * that call.
 */
#include "ProtocolWindow.h"
#include "Fonts.h"
#include "PanelButton.h"
#include "WindowPlacement.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include "common/WindowStacking.h"

namespace zarnel {

TForm2::TForm2(Table& protocolos, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form2"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Cadastro de Protocolos"));
    setFont(courierNewFont(11));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(102);
    auto* buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->addStretch(1);
    QToolButton* close = makePanelButton(panel, QStringLiteral("btFechar"), QStringLiteral("&Fechar"),
                                         QStyle::SP_DialogCloseButton);
    close->setFixedHeight(50);
    // The close is queued, so the dialog closes from the event loop after the click's own handling
    // has finished, not inside it.
    connect(close, &QToolButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    buttons->addWidget(close);
    row->addWidget(panel);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    DBGrid1 = new DBGrid(protocolos, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnNames({QStringLiteral("Protocolo"), QStringLiteral("Descricao")});
    DBGrid1->setColumnTitle(QStringLiteral("Descricao"), QStringLiteral("Descrição"));
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setFixedHeight(200);
    // Protocols are read here, not maintained: these keys do nothing.
    DBGrid1->onKey = [](QKeyEvent* e) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_F3:
            return true;
        default:
            return false;
        }
    };
    right->addWidget(DBGrid1);
    // The memo is built over the same Table as the grid.
    DBMemo1 = new DBMemo(protocolos, QStringLiteral("Complemento"), this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    right->addWidget(DBMemo1, 1);
    row->addLayout(right, 1);

    // Of the 569 pixels of width, the panel takes 102 and the grid and memo 467. Of the 272 of
    // height, the grid takes 200, the spacing 2, and the stretched memo the remaining 70. The size
    // is fixed before centring because centring measures the frame.
    setFixedSize(569, 272);
    centreOnScreen(this);
    DBGrid1->setFocus();
}

void openProtocolCatalogue(EvaluationTables& tables, QWidget* parent)
{
    TForm2 w(tables.protocolos(), parent);
    keepAboveStayOnTopWindows(&w);
    w.exec();
}

} // namespace zarnel
