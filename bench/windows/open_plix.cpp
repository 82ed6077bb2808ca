// bench_windows' child for plix: runs plix's own start-up. "main" reports
// when the main window is painted; "spreadsheet" then clicks "Planilha de
// dados" and reports the time from the click to the spreadsheet painted.
#include "MainWindow.h"
#include "PlixApp.h"
#include "WindowProbe.h"
#include "common/Guard.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>

using namespace zarnel;

int main(int argc, char** argv)
{
    const bool sheet = argc > 1 && std::strcmp(argv[1], "spreadsheet") == 0;
    GuardedApplication app(argc, argv);
    bench::answerEverythingNo();
    QElapsedTimer click;

    bench::WindowProbe sheetProbe([](QWidget* w) { return qobject_cast<TForm5*>(w) != nullptr; },
                                  [&](QWidget* w) {
                                      bench::report("click_ms", double(click.nsecsElapsed()) / 1e6);
                                      bench::report("peak_mb", bench::peakResidentMb());
                                      static_cast<TForm5*>(w)->reject();
                                  });
    bench::WindowProbe mainProbe([](QWidget* w) { return qobject_cast<TForm1*>(w) != nullptr; },
                                 [&](QWidget* w) {
                                     bench::report("shown", 1);
                                     auto* main = static_cast<TForm1*>(w);
                                     if (!sheet) {
                                         bench::report("peak_mb", bench::peakResidentMb());
                                         main->close();
                                         return;
                                     }
                                     app.installEventFilter(&sheetProbe);
                                     click.start();
                                     // The menu item, as a user clicks it; returns when the
                                     // spreadsheet closes.
                                     main->Planilhadedados1->trigger();
                                     main->close();
                                 });
    app.installEventFilter(&mainProbe);
    return runPlix(app);
}
