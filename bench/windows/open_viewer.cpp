// bench_windows' child for plixaval: runs the viewer's own start-up and
// reports when its window is painted.
#include "ChildStore.h"
#include "ViewerApp.h"
#include "ViewerWindow.h"
#include "WindowProbe.h"

using namespace zarnel;

int main(int argc, char** argv)
{
    viewer::ViewerApplication app(argc, argv);
    {
        // The store of ZARNEL_HOME, or the server --database names: nothing else.
        QStringList args = QCoreApplication::arguments();
        test::configureProgramStore(test::takeDatabaseArgument(args));
    }
    bench::answerEverythingNo();
    bench::WindowProbe probe([](QWidget* w) { return qobject_cast<viewer::TForm1*>(w) != nullptr; },
                             [](QWidget* w) {
                                 bench::report("shown", 1);
                                 bench::report("peak_mb", bench::peakResidentMb());
                                 w->close();
                             });
    app.installEventFilter(&probe);
    return viewer::runViewer(app);
}
