// plix, the main program of the suite.
#include "PlixApp.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return zarnel::runPlix(app);
}
