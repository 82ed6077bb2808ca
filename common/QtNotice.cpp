// The real notice: a non-modal message box, one per parent, reused.
#include "QtDialogs.h"
#include "WindowStacking.h"
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zarnel {

namespace {

QMessageBox* openNotice(QWidget* parent)
{
    if (parent)
        return parent->findChild<QMessageBox*>(QtDialogs::noticeName(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->parentWidget() && box->objectName() == QtDialogs::noticeName())
            return box;
    return nullptr;
}

} // namespace

void QtDialogs::notice(QWidget* parent, const QString& text)
{
    QMessageBox* box = openNotice(parent);
    if (!box) {
        box = new QMessageBox(parent);
        box->setObjectName(noticeName());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setModal(false);
        box->setWindowTitle(QCoreApplication::applicationName());
        box->setIcon(QMessageBox::Warning);
        box->setTextFormat(Qt::PlainText);
        box->setStandardButtons(QMessageBox::Ok);
        box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box->setEscapeButton(QMessageBox::Ok);
        // Whoever types in another window (the evaluation editor) keeps the
        // keyboard; the notice stands above the capture windows.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        keepAboveStayOnTopWindows(box);
    }
    box->setText(textForDisplay(text));
    box->show();
    box->raise();
}

} // namespace zarnel
