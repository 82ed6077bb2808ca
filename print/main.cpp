// print, the report printer of the suite.
#include "PrinterData.h"
#include "PrinterWindow.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/TerminationSignal.h"
#include "common/Translations.h"
#include "common/ProgramFolder.h"
#include "data/Store.h"
#include <QApplication>
#include <QDir>
#include <memory>

using namespace zarnel;

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarnel Printer"));
    installQtPortuguese(app);
    QDir::setCurrent(programFolder());

    std::unique_ptr<TD> td;
    try {
        td = std::make_unique<TD>();
    } catch (const StoreError& e) {
        dialogs().showError(nullptr, e.text() + QStringLiteral("\nO programa será encerrado; nenhum dado foi alterado."));
        return 1;
    }
    TForm1 form(*td);
    QObject::connect(&form, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A logout or kill closes the window as its close box does.
    TerminationSignal termination([&form] { return form.close(); });
    // Placed before it is shown, so the window manager keeps the title bar on screen.
    form.FormCreate();
    form.show();
    return app.exec();
}
