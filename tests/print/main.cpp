// Runs the test classes of print/ in one executable.
#include <QApplication>
#include <QTest>

int runPackageTests(int argc, char** argv);
int runReportTests(int argc, char** argv);
int runViewerTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);
int runListTests(int argc, char** argv);
int runChooserTests(int argc, char** argv);
int runExportTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One QApplication serves every test class, because each runner only calls QTest::qExec on its
    // own object.
    QApplication app(argc, argv);
    // Each runner returns its failure count. The sum becomes the exit code, so zero means every
    // class passed.
    int failed = 0;
    failed += runPackageTests(argc, argv);
    failed += runReportTests(argc, argv);
    failed += runViewerTests(argc, argv);
    failed += runWindowTests(argc, argv);
    failed += runListTests(argc, argv);
    failed += runChooserTests(argc, argv);
    failed += runExportTests(argc, argv);
    return failed;
}
