// plix, the main program of the suite.
#include "PlixApp.h"
#include "common/Guard.h"

int main(int argc, char** argv)
{
    zarnel::GuardedApplication app(argc, argv);
    return zarnel::runPlix(app);
}
