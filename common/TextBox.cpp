/*
 * Builds a fixed 530x120 borderless modal dialog: a read-only monospaced field over all but the
 * bottom 20 pixels, and a centred OK button in that strip that accepts the dialog.
 */
#include "TextBox.h"
#include "FontNames.h"
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace zarnel {

TextBoxWindow::TextBoxWindow(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TextBox"));
    setModal(true);
    setFixedSize(ClientWidth, ClientHeight);

    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setPlainText(text);
    memo_->setGeometry(0, 0, ClientWidth, ClientHeight - 20);
    QFont f(platformFontFamily(QStringLiteral("courier new")));
    f.setPointSize(10);
    memo_->setFont(f);
    // On the window's colour, as a plain read-only field.
    QPalette pal = memo_->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    memo_->setPalette(pal);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    constexpr int w = 48, h = 16;
    // x = (530 - 48) / 2 = 241 and y = 120 - 18 = 102, so the 16-pixel button ends 2 pixels above
    // the bottom edge.
    ok_->setGeometry((ClientWidth - w) / 2, ClientHeight - 18, w, h);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    // Centred on the parent's screen when the parent has one, else on the primary screen, using
    // the full screen geometry.
    if (const QScreen* s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
}

void ShowTextBox(const QString& text, QWidget* parent)
{
    // On the stack, so the window is destroyed as soon as exec returns.
    TextBoxWindow box(text, parent);
    box.exec();
}

} // namespace zarnel
