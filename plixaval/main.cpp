// plixaval, the athlete viewer.
#include "ViewerApp.h"

int main(int argc, char** argv)
{
    zarnel::viewer::ViewerApplication app(argc, argv);
    return zarnel::viewer::runViewer(app);
}
