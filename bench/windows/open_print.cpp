// bench_windows' child for print: runs print's own start-up and reports
// when its main window is painted.
#include "print/PrinterApp.h"
#include "print/PrinterWindow.h"
#include "WindowProbe.h"
#include "common/Guard.h"
#include <QApplication>

using namespace zarnel;

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    bench::answerEverythingNo();
    bench::WindowProbe probe([](QWidget* w) { return qobject_cast<TForm1*>(w) != nullptr; },
                             [](QWidget* w) {
                                 bench::report("shown", 1);
                                 bench::report("peak_mb", bench::peakResidentMb());
                                 w->close();
                             });
    app.installEventFilter(&probe);
    return runPrinter(app);
}
