// Runs the test classes of common/ in one executable.
#include <QApplication>
#include <QTest>

// Each returns the result of running one test class; main adds them up.
int runTextFormatsTests(int argc, char** argv);
int runCp1252Tests(int argc, char** argv);
int runFileVersionTests(int argc, char** argv);
int runTextBoxTests(int argc, char** argv);
int runTranslationTests(int argc, char** argv);
int runDialogsTests(int argc, char** argv);
int runTerminationTests(int argc, char** argv);
int runAfterFirstPaintTests(int argc, char** argv);
int runSettingsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One QApplication serves every test class, since widget and clipboard tests need it and only
    // one may exist per process.
    QApplication app(argc, argv);
    int failed = 0;
    failed += runTextFormatsTests(argc, argv);
    failed += runCp1252Tests(argc, argv);
    failed += runFileVersionTests(argc, argv);
    failed += runTextBoxTests(argc, argv);
    failed += runTranslationTests(argc, argv);
    failed += runDialogsTests(argc, argv);
    failed += runTerminationTests(argc, argv);
    failed += runAfterFirstPaintTests(argc, argv);
    failed += runSettingsTests(argc, argv);
    // The sum is zero only when no class reported a failure.
    return failed;
}
