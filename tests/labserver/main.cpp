// A lab's server as a lab meets it: plix through outages, the causes its
// messages name, the laboratory's name, and the tools' stores. The cases
// that need the server skip without it (label postgres runs them).
#include "TestHome.h"
#include <QApplication>

int runOutageTests(int argc, char** argv);
int runLabNameTests(int argc, char** argv);
int runToolStoreTests(int argc, char** argv);
int runCertificateTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zarnel::test::startWatchdog(600000);
    int status = 0;
    status |= runOutageTests(argc, argv);
    status |= runLabNameTests(argc, argv);
    status |= runToolStoreTests(argc, argv);
    status |= runCertificateTests(argc, argv);
    return status;
}
