#pragma once
// A plix main window in a temporary program folder, with scripted dialogs,
// a private namespace of block names and, when asked, a capture service.
#include "MainWindow.h"
#include "MessageEncoder.h"
#include "ServiceBlock.h"
#include "TestHome.h"
#include "common/ScriptedDialogs.h"
#include <QByteArray>
#include <memory>
#include <vector>

namespace zarnel::test {

struct PlixFixture {
    enum Service { Absent, Present };
    explicit PlixFixture(Service service = Present, const QStringList& arguments = {});
    ~PlixFixture();

    // Creates the main window and runs its start-up; false when it closed.
    bool start();
    // Starts a capture period answering the evaluator box and "No" to the
    // confirmation question (the laboratory is stored beforehand).
    void startCapture(bool confirmEachTest = false);

    // Writes messages as the capture service does.
    void send(const QByteArray& message);
    void sendTest(int number, const std::vector<RecordSpec>& records, bool end, int intervals = 2);
    // Runs the event loop until nothing waits in the block and no message is
    // in progress; false on timeout.
    bool drain(int ms = 10000);
    // Runs the event loop for ms milliseconds.
    static void spin(int ms);
    // Waiting messages in the block.
    int waiting() const;
    // The evaluation numbers in the store, in key order.
    QList<int> evaluations();

    TestHome home;
    QByteArray suffix;
    QByteArray oldSuffix;
    std::unique_ptr<ServiceBlock> service;
    ScriptedDialogs dialogs;
    QStringList arguments;
    std::unique_ptr<TForm1> w;
    int closedSignals = 0;
};

// A sensor record list: reaction time, then splits of metres and ms.
std::vector<RecordSpec> splits(int reactionMs, const QList<QPair<int, int>>& metresAndMs);

} // namespace zarnel::test
