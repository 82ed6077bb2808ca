/*
 * Picks which Dialogs implementation the program uses. It builds the suite's three convenience
 * boxes on top of the virtual message(), so an installed test double sees the same captions, icons
 * and buttons.
 */
#include "Dialogs.h"
#include "QtDialogs.h"
#include <QCoreApplication>

namespace zarnel {

namespace {
Dialogs* installed = nullptr;
}

Dialogs& Dialogs::current()
{
    static QtDialogs real;
    // An installed seam wins; the real dialogs are built once, on the first call.
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* d) { installed = d; }

void Dialogs::showMessage(QWidget* parent, const QString& text)
{
    message(parent, QCoreApplication::applicationName(), text, MsgIcon::None, Ok);
}

void Dialogs::showError(QWidget* parent, const QString& text)
{
    message(parent, QCoreApplication::applicationName(), text, MsgIcon::Critical, Ok);
}

MsgButton Dialogs::ask(QWidget* parent, const QString& text, bool withCancel)
{
    return message(parent, QStringLiteral("Atenção"), text, MsgIcon::Question,
                   Yes | No | (withCancel ? Cancel : 0));
}

} // namespace zarnel
