/*
 * Implements the Dialogs seam with the toolkit's own boxes. Each method builds a modal dialog on
 * the stack, sets Portuguese button texts and keeps the dialog above stay-on-top windows. It then
 * runs it with exec() and maps the outcome to the seam's answer, an empty string or nullopt.
 */
#include "QtDialogs.h"
#include "WindowStacking.h"
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetrics>
#include <algorithm>

namespace zarnel {

namespace {
// Room a title bar takes besides the caption: icon and window buttons.
constexpr int kCaptionButtonsRoom = 140;
} // namespace

// Carriage returns become line feeds, CRLF pairs first so each makes one break: "a\r\nb\rc"
// becomes "a\nb\nc".
QString textForDisplay(const QString& text)
{
    // Texts keep the carriage returns they are given; a label breaks lines
    // only at line feeds.
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

MsgButton QtDialogs::message(QWidget* parent, const QString& caption, const QString& text,
                             MsgIcon icon, int buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    // Plain text, so any markup in a message is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(textForDisplay(text));
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    struct B { int flag; QMessageBox::StandardButton std; const char* text; };
    const B all[] = {{Yes, QMessageBox::Yes, "&Sim"}, {No, QMessageBox::No, "&Não"},
                     {Ok, QMessageBox::Ok, "OK"}, {Cancel, QMessageBox::Cancel, "Cancelar"}};
    for (const B& b : all) {
        if (buttons & b.flag) {
            box.addButton(b.std);
            // The ampersand marks the keyboard mnemonic of Sim and Não.
            box.button(b.std)->setText(QString::fromUtf8(b.text));
        }
    }
    // Esc and the close box answer Cancel when it is offered, else No, else OK.
    if (buttons & Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & No)
        box.setEscapeButton(QMessageBox::No);
    else
        box.setEscapeButton(QMessageBox::Ok);
    keepAboveStayOnTopWindows(&box);
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Cancel: return Cancel;
    // Any other result, such as OK, maps to OK when offered, else Cancel, else No.
    default: return (buttons & Ok) ? Ok : ((buttons & Cancel) ? Cancel : No);
    }
}

std::optional<QString> QtDialogs::input(QWidget* parent, const QString& caption,
                                        const QString& prompt, const QString& defaultText)
{
    QInputDialog d(parent);
    d.setWindowTitle(caption);
    d.setLabelText(textForDisplay(prompt));
    // Some boxes ask their question in the caption ("Metros da primeira
    // parcial ..."): wide enough for the window manager to show it whole.
    QFont captionFont = d.font();
    captionFont.setBold(true);
    // Worked example: a 500-pixel bold caption wants 640; on a 1920-pixel screen the cap is 1728,
    // so a box hinting 300 gets 640.
    const int wanted = QFontMetrics(captionFont).horizontalAdvance(caption) + kCaptionButtonsRoom;
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen the cap is the wanted width itself.
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    // (The box's layout sets its minimum width itself; a resize is kept.)
    const QSize hint = d.sizeHint();
    // Never narrower than the layout's hint, and never wider than 90% of the screen unless the
    // hint is.
    d.resize(std::max(hint.width(), std::min(wanted, most)), hint.height());
    d.setTextValue(defaultText);
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Cancelar"));
    keepAboveStayOnTopWindows(&d);
    // Any result other than Accepted, Esc included, counts as a cancel.
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& folder,
                            const QString& proposedName, const QString& filter)
{
    QFileDialog d(parent, title, folder, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing when the chosen file already exists.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposedName.isEmpty())
        d.selectFile(proposedName);
    keepAboveStayOnTopWindows(&d);
    // Cancel and an empty selection both give the empty string.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    // Only the first selected path is returned.
    return d.selectedFiles().constFirst();
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter)
{
    QFileDialog d(parent, title, folder, filter);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    keepAboveStayOnTopWindows(&d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& folder)
{
    QFileDialog d(parent, title, folder);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode with ShowDirsOnly lists and returns folders only.
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    keepAboveStayOnTopWindows(&d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

} // namespace zarnel
