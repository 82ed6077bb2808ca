#include "PlixApp.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "ToolbarIcons.h"
#include "CaptureNames.h"
#include "common/ProgramFolder.h"
#include "charts/ChartCanvas.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/TerminationSignal.h"
#include "common/Translations.h"
#include "data/Store.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace zarnel {

namespace {

// A second start ends within 10 s: at most this long for the first plix to
// answer, and the box closes itself after the rest.
constexpr int kRaiseAnswerMs = 2000;
constexpr int kSecondStartBoxMs = 6000;

// A box nobody needs to answer: it closes itself after ms.
void showSelfClosingBox(const QString& text, int ms)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zarnel - Cronometragem"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("segundaCopia"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setWindowIcon(toolbarIcon(ToolbarPicture::Program));
    QTimer::singleShot(ms, &box, &QDialog::accept);
    box.exec();
}

// The window the user works in comes to the front: a modal one if open,
// else the main window, else the start-up window.
void bringToFront(QWidget* main)
{
    if (main && main->isMinimized())
        main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    QWidget* front = QApplication::activeModalWidget();
    if (!front && main && main->isVisible())
        front = main;
    if (!front)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                front = w;
                break;
            }
    if (!front)
        return;
    front->raise();
    front->activateWindow();
}

} // namespace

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

    // One plix per data folder and capture block: a second start says so,
    // brings the first forward and ends, touching neither.
    SingleInstance instance(programFolder(), captureNames().memory);
    if (instance.heldElsewhere() != SingleInstance::Holder::Nobody) {
        const QString text = instance.refusalText(instance.askToRaise(kRaiseAnswerMs));
        std::fprintf(stderr, "plix: %s\n", text.toLocal8Bit().constData());
        showSelfClosingBox(text, kSecondStartBoxMs);
        return 0;
    }

    std::unique_ptr<TForm1> main;
    instance.setRaiseHandler([&main] { bringToFront(main.get()); });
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
