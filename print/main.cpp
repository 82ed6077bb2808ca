// print, the report printer of the suite.
#include "PrinterApp.h"
#include "common/Guard.h"

int main(int argc, char** argv)
{
    zarnel::GuardedApplication app(argc, argv);
    return zarnel::runPrinter(app);
}
