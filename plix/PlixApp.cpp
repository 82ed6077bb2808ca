#include "PlixApp.h"
#include "MainWindow.h"
#include "charts/ChartCanvas.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/TerminationSignal.h"
#include "common/Translations.h"
#include "data/Store.h"
#include <QApplication>
#include <memory>

namespace zarnel {

void setUpApplicationLook(QApplication& app)
{
    // "MS Sans Serif"-like forms: the metric-compatible sans face.
    QFont f(chartFontFamily(QStringLiteral("arial")));
    f.setPointSize(9);
    app.setFont(f);
}

int runPlix(QApplication& app)
{
    QCoreApplication::setApplicationName(applicationTitle());
    // The desktop links its windows to the menu entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("zarnel-plix"));
    installQtPortuguese(app);
    setUpApplicationLook(app);
    app.setQuitOnLastWindowClosed(false);

    std::unique_ptr<TForm1> main;
    try {
        main = std::make_unique<TForm1>(QCoreApplication::arguments());
    } catch (...) {
        // Whatever stops the start (the store refused, its tables unreadable)
        // is told in Portuguese; nothing escapes main().
        dialogs().showError(nullptr, startRefusalText(std::current_exception()));
        return 1;
    }
    QObject::connect(main.get(), &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination([w = main.get()] { return w->closeOnSignal(); });
    termination.setAbandon([w = main.get()] { w->abandonOnSignal(); });
    main->FormCreate();
    return app.exec();
}

} // namespace zarnel
