// sprint-profile: prints the sprint profiles of stored evaluations.
#include "SprintProfileTool.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return zarnel::profile::runSprintProfile(QCoreApplication::arguments().mid(1), stdout, stderr);
}
