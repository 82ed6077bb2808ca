#pragma once
// Turns the test in the test buffer into a stored evaluation: the maval row
// with the copied catalogue data, the reaction row, one saval row per split
// with accumulated figures, then the aggregates. Everything up to the
// aggregates is one transaction, so a failure or a crash leaves the old
// evaluation or the new one, never a part.
#include "RecordingFlags.h"
#include "TestBuffer.h"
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

    // Capture-period settings.
    QString evaluatorName;
    bool confirmEachTest = false;
    // Shows the evaluation editor modally over maval's current row (in edit
    // mode); set by the main window.
    std::function<void(QWidget* parent)> showEditor;
    // Sets the main window's deferred-stop mark.
    std::function<void()> setDeferredStop;
    // The journal of taken messages (not owned): the rows of the recorded
    // test go in the transaction that stores it.
    CaptureJournal* journal = nullptr;

    // Records state.test under its TestNumber. Returns false when the user
    // kept an existing evaluation. Throws DatasetError/StoreError when the
    // store refuses; nothing is then changed.
    bool recordTest(QWidget* parent = nullptr);

    // recordTest, and while the store refuses (another program holds it,
    // say) the user is asked to try again, naming the test. A No keeps the
    // test in the journal, unstored, and stops the capture; the next capture
    // start stores it. Never drops the test.
    bool recordTestOrKeep(QWidget* parent = nullptr);

    // The test date, or the question loop for a valid one.
    static QDate askValidDate(QWidget* parent, int testNumber, int day, int month, int year);

private:
    bool resolveExisting(QWidget* parent, int number, BackgroundTables& bg);
    void writeEvaluation(QWidget* parent, BackgroundTables& bg);

    EvaluationTables& tables_;
    CaptureState& state_;
    RecordingFlags& flags_;
};

} // namespace zarnel
