#include "OperatorApp.h"
#include "OperatorWindow.h"
#include "ServiceBlock.h"
#include "StoreCatalogue.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "common/TerminationSignal.h"
#include "common/Translations.h"
#include <QApplication>

namespace zarnel::service {

int runOperatorWindow(QApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarnel - Captura"));
    // The desktop links the window to its menu entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("zarnel-captura"));
    installQtPortuguese(app);

    // Taken over before the block exists: a SIGTERM from then on closes in order.
    OperatorWindow* shown = nullptr;
    TerminationSignal termination([&shown, &app] {
        if (shown)
            return shown->closeOnSignal();
        app.quit();
        return true;
    });
    ServiceBlock block;
    // A question left open (closing mid-run) does not keep a logout waiting:
    // after the grace the running test is discarded and the block removed.
    termination.setAbandon([&shown, &block] {
        if (shown)
            shown->session().shutDown();
        block.remove();
    });
    QString error;
    if (!block.open(&error)) {
        dialogs().showError(nullptr, QStringLiteral("Não foi possível iniciar o serviço de captura: %1.").arg(error));
        return 1;
    }
    StoreCatalogue store(programFolder());
    TestNumbering numbering([&store] { return store.highestEvaluation(); }, &ServiceSettings::lastTestNumber,
                            &ServiceSettings::saveLastTestNumber);
    int rc = 0;
    {
        OperatorWindow window(block, store, numbering);
        shown = &window;
        window.show();
        rc = app.exec();
        shown = nullptr;
    }
    block.remove();
    return rc;
}

} // namespace zarnel::service
