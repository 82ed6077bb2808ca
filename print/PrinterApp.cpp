#include "PrinterApp.h"
#include "PrinterData.h"
#include "PrinterWindow.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/ProgramFolder.h"
#include "common/TerminationSignal.h"
#include "data/Store.h"
#include "common/Translations.h"
#include <QApplication>
#include <QDir>
#include <memory>

namespace zarnel {

int runPrinter(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Zarnel Printer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zarnel-print"));
    installQtPortuguese(app);
    QDir::setCurrent(programFolder());

    std::unique_ptr<TD> td;
    try {
        td = std::make_unique<TD>();
    } catch (...) {
        dialogs().showError(nullptr, startRefusalText(std::current_exception()));
        return 1;
    }
    TForm1 form(*td);
    QObject::connect(&form, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A logout or kill closes the window as its close box does.
    TerminationSignal termination([&form] { return form.close(); });
    termination.setAbandon([] { Store::abandonAll(); });
    // Placed before it is shown, so the window manager keeps the title bar on screen.
    form.FormCreate();
    form.show();
    return app.exec();
}

} // namespace zarnel
