#pragma once
// Turns the test in the test buffer into a stored evaluation: the maval row
// with the copied catalogue data, the reaction row, one saval row per split
// with accumulated figures, then the aggregates. Everything up to the
// aggregates is one transaction, so a failure or a crash leaves the old
// evaluation or the new one, never a part. Every question (the date, "já
// existe") is asked before the transaction and every warning shown after
// it: no lock is held while a coach answers.
#include "IdlePoll.h"
#include "RecordingFlags.h"
#include "TestBuffer.h"
#include "data/Metrics.h"
#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace zarnel {

class EvaluationTables;
class BackgroundTables;
class CaptureJournal;

class TestRecorder {
public:
    TestRecorder(EvaluationTables& tables, CaptureState& state, RecordingFlags& flags)
        : tables_(tables), state_(state), flags_(flags) {}

    EvaluationTables& tables() { return tables_; }

    // Capture-period settings.
    QString evaluatorName;
    bool confirmEachTest = false;
    // Shows the evaluation editor modally over maval's current row (in edit
    // mode); set by the main window.
    std::function<void(QWidget* parent)> showEditor;
    // Sets the main window's deferred-stop mark.
    std::function<void()> setDeferredStop;
    // The journal of taken messages (not owned): the rows of the recorded
    // test are cleared once it is stored.
    CaptureJournal* journal = nullptr;

    // What a recording does when another program holds the store.
    enum class WhenBusy {
        Ask,  // waits the store's busy timeout, then asks to try again
        Hold, // waits briefly and throws StoreBusyError: the poll tries again
    };

    // Records state.test under its TestNumber. Returns false when the user
    // kept an existing evaluation. Throws DatasetError/StoreError when the
    // store refuses (StoreBusyError with Hold); nothing is then changed.
    bool recordTest(QWidget* parent = nullptr, WhenBusy busy = WhenBusy::Ask);

    // recordTest, and while the store refuses (another program holds it,
    // say) the user is asked to try again, naming the test. A No keeps the
    // test in the journal, unstored, and stops the capture; the next capture
    // start stores it. Never drops the test. With Hold a busy store is not
    // asked about: StoreBusyError goes to the caller. knownAs: the number
    // the user knows a test by that is stored under another (a test set
    // aside at a stop or close goes in as its number + 100000); 0 when the
    // same.
    bool recordTestOrKeep(QWidget* parent = nullptr, WhenBusy busy = WhenBusy::Ask, int knownAs = 0);

    // Whether test is stored already, exactly as it is (splits and times):
    // under its number or, saved at a close, under its number + 100000.
    StoredAs storedAs(const TestBuffer& test) const;

    // The test date, or the question loop for a valid one.
    static QDate askValidDate(QWidget* parent, int testNumber, int day, int month, int year);

private:
    bool askReplace(QWidget* parent, int number);
    void writeEvaluation(const QDate& date, BackgroundTables& bg, QList<metrics::Warning>& warnings);
    void clearJournal();

    EvaluationTables& tables_;
    CaptureState& state_;
    RecordingFlags& flags_;
};

} // namespace zarnel
