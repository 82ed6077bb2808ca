/*
 * Stands in for the capture window. It appends each call to events, status, errors or notices as
 * text, so tests can compare what the capture code asked for and in what order. recordTest
 * snapshots the shared CaptureState's test buffer, including entries 0 to LastSensor and the Busy
 * flag, and then runs the optional onRecord hook. deferredStopPending reports a flag that the test
 * sets and clearDeferredStop resets, and stopCapture notes whether Busy was set at that moment.
 * The referenced CaptureState must outlive this object.
 */
#pragma once
// A CaptureUi that records every call, and what the test buffer held when
// recording was asked for.
#include "CaptureUi.h"
#include "TestBuffer.h"
#include <QStringList>
#include <functional>
#include <vector>

namespace zarnel::test {

struct RecordedTest {
    int testNumber = 0;
    int protocol = 0, day = 0, month = 0, year = 0, group = 0, intervalsPerRun = 0, athlete = 0;
    int lastSensor = 0;
    bool busy = false;
    std::vector<SensorEntry> entries; // 0 .. lastSensor
};

class FakeCaptureUi : public CaptureUi {
public:
    explicit FakeCaptureUi(CaptureState& state) : state_(state) {}

    void setStatusText(const QString& text) override { status = text; }
    void appendStatusText(const QString& text) override { status += text; }
    void showLiveGraph() override { events << QStringLiteral("graph"); }
    void refreshLiveGraphs() override { events << QStringLiteral("refresh"); }
    void showProgress(int testNumber) override { events << QStringLiteral("progress %1").arg(testNumber); }
    void recordTest() override
    {
        events << QStringLiteral("record %1").arg(state_.test.TestNumber);
        const TestBuffer& t = state_.test;
        RecordedTest r{t.TestNumber, t.Protocol, t.Day, t.Month, t.Year, t.Group, t.IntervalsPerRun,
                       t.Athlete, t.LastSensor, state_.Busy, {}};
        // Copies LastSensor + 1 entries, so the buffer must hold at least that many.
        r.entries.assign(t.entries.begin(), t.entries.begin() + t.LastSensor + 1);
        recorded.push_back(std::move(r));
        // Runs after the snapshot is appended, so the hook can inspect recorded.back() or change
        // the state before the next step.
        if (onRecord)
            onRecord();
    }
    bool deferredStopPending() const override { return deferredStop; }
    void clearDeferredStop() override
    {
        events << QStringLiteral("clear mark");
        deferredStop = false;
    }
    void stopCapture() override
    {
        events << QStringLiteral("stop");
        busyAtStop = state_.Busy;
    }
    void reportError(const QString& text) override { errors << text; }
    void showServerNotice(const QString& text) override { notices << text; }

    QString status;
    QStringList events;
    QStringList errors;
    QStringList notices;
    std::vector<RecordedTest> recorded;
    bool deferredStop = false;
    // Stays true until stopCapture copies Busy into it.
    bool busyAtStop = true;
    std::function<void()> onRecord;

private:
    CaptureState& state_;
};

} // namespace zarnel::test
