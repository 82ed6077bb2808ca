/*
 * Builds each data test object through its factory, runs them one after another under a single
 * QApplication, and exits with 1 if any of them reported a failure.
 */
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

// Each factory, like makeErrorTest, returns an object made with new; main takes ownership of it
// through unique_ptr.
QObject* makeTableTest();
QObject* makeRulesTest();
QObject* makeMetricsTest();
QObject* makeStoreTest();
QObject* makeGridTest();
QObject* makeSelectionTest();
QObject* makeNoticeTest();
QObject* makeErrorTest();
QObject* makeWorkTableTest();
QObject* makeTransactionTest();
QObject* makeSharedStoreTest();
QObject* makeSchemaTest();
QObject* makeProtocolsTest();
QObject* makeFastPathTest();
QObject* makeGridTruthTest();
QObject* makeRowGoneTest();
QObject* makeKeyBlockTest();
QObject* makeServerTest();
QObject* makeRowStorageTest();
QObject* makeOpeningTest();
QObject* makeFollowStoreTest();

int main(int argc, char** argv)
{
    // The application comes first so it outlives every test object: the vector is declared after
    // it and is destroyed before it.
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeTableTest());
    tests.emplace_back(makeRulesTest());
    tests.emplace_back(makeMetricsTest());
    tests.emplace_back(makeStoreTest());
    tests.emplace_back(makeGridTest());
    tests.emplace_back(makeSelectionTest());
    tests.emplace_back(makeNoticeTest());
    tests.emplace_back(makeErrorTest());
    tests.emplace_back(makeWorkTableTest());
    tests.emplace_back(makeTransactionTest());
    tests.emplace_back(makeSharedStoreTest());
    tests.emplace_back(makeSchemaTest());
    tests.emplace_back(makeProtocolsTest());
    tests.emplace_back(makeFastPathTest());
    tests.emplace_back(makeGridTruthTest());
    tests.emplace_back(makeRowGoneTest());
    tests.emplace_back(makeKeyBlockTest());
    tests.emplace_back(makeServerTest());
    tests.emplace_back(makeRowStorageTest());
    tests.emplace_back(makeOpeningTest());
    tests.emplace_back(makeFollowStoreTest());
    int failed = 0;
    // Each object gets the same argc and argv, so command-line options apply to all of them;
    // qExec's failure counts add up, for example 2 + 0 + 1 = 3, and any nonzero total exits with
    // 1.
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed ? 1 : 0;
}
