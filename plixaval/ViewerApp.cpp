#include "ViewerApp.h"
#include "ViewerWindow.h"
#include "charts/ChartCanvas.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/TerminationSignal.h"
#include "common/Translations.h"
#include "data/Store.h"
#include <QCoreApplication>

namespace zarnel::viewer {

ViewerApplication::ViewerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ViewerApplication::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const PostAborted&) {
    } catch (...) {
        // Table errors and anything else: the standard error box, in Portuguese.
        reportCurrentException(nullptr);
    }
    return false;
}

int runViewer(QApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarnel Viewer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zarnel-plixaval"));
    installQtPortuguese(app);
    QFont f(chartFontFamily(QStringLiteral("arial")));
    f.setPointSize(9);
    app.setFont(f);
    app.setQuitOnLastWindowClosed(false);

    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
    } catch (...) {
        // Whatever stops the start (the store refused, its tables unreadable)
        // is told in Portuguese; nothing escapes main().
        dialogs().showError(nullptr, startRefusalText(std::current_exception()));
        return 1;
    }
    QObject::connect(window.get(), &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination([w = window.get()] { return w->closeOnSignal(); });
    // The observation being edited is not posted: it is dropped with the rest.
    termination.setAbandon([] { Store::abandonAll(); });
    window->FormCreate();
    window->show();
    return app.exec();
}

} // namespace zarnel::viewer
