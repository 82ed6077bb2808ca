/*
 * Feeds one capture message into the shared CaptureState. New-test and discard marks reset the
 * buffer, an end of test asks the UI to record a pending test, and data messages fill per-sensor
 * entries with speed, km/h and acceleration. Data that arrives while SetAside is set is only
 * counted. A scope guard keeps Busy raised for the whole handling, and a deferred stop is carried
 * out only after the guard has cleared Busy.
 */
#include "MessageHandler.h"
#include "CaptureUi.h"
#include "common/Dialogs.h"
#include "data/Metrics.h"
#include <algorithm>

namespace zarnel {

float grownScale(float msMax, double speed)
{
    // The negated comparison also returns the old scale when speed is NaN. Example: starting from
    // 8, a speed of 20 steps the scale to 16 and then to 32.
    if (!(speed > msMax))
        return msMax;
    if (speed > 9)
        msMax = 16;
    if (speed > 16)
        msMax = 32;
    if (speed > 32)
        msMax = 64;
    return msMax;
}

void MessageHandler::handleMessage(std::span<const uchar> message)
{
    const MessageView m(message.data(), int(message.size()));
    {
        // Cleared however the handling ends, or the poll would stall for good.
        struct BusyScope {
            bool& busy;
            explicit BusyScope(bool& b) : busy(b) { busy = true; }
            ~BusyScope() { busy = false; }
        } busy(state_.Busy);

        ui_.showLiveGraph();
        // The rest of a test that was cut off is not the start of a new one.
        if (m.type() == DataMessage && state_.SetAside) {
            ++state_.SetAsideCount;
            return;
        }
        // Only these three marks end a set-aside stretch, so the data after them starts a test
        // again.
        if (m.type() == NewTestMessage || m.type() == EndOfTestMessage || m.type() == DiscardTestMessage)
            state_.SetAside = false;
        switch (m.type()) {
        case NewTestMessage:
            state_.NewTest = true;
            break;
        case EndOfTestMessage:
            state_.NewTest = true;
            // The test is recorded before resetTestBuffer wipes it; if the recording throws, the
            // buffer is left as it was.
            if (state_.TestPending)
                ui_.recordTest();
            state_.resetTestBuffer();
            ui_.refreshLiveGraphs();
            state_.MetresAskedFor = 0;
            break;
        case DiscardTestMessage:
            state_.NewTest = true;
            state_.resetTestBuffer();
            ui_.refreshLiveGraphs();
            state_.MetresAskedFor = 0;
            break;
        case DataMessage:
            handleData(m);
            break;
        default:
            break;
        }
    }
    // This runs after the inner block, so Busy is already false when the capture stops.
    if (ui_.deferredStopPending()) {
        ui_.clearDeferredStop();
        ui_.stopCapture();
    }
}

void MessageHandler::handleData(const MessageView& m)
{
    state_.TestPending = true;
    const int n = m.recordCount();
    TestBuffer& t = state_.test;
    // Header fields are taken only from a test's first data message; later messages add records to
    // the same buffer.
    if (state_.NewTest) {
        state_.NewTest = false;
        t.clear();
        t.TestNumber = m.testNumber();
        t.Protocol = quint8(m.protocol());
        t.Day = quint8(m.day());
        t.Month = quint8(m.month());
        t.Year = quint8(m.year());
        t.Group = quint8(m.group());
        t.LastSensor = 0;
        // Runs of 0 splits would make every run test divide by zero.
        t.IntervalsPerRun = quint8(std::max(1, m.intervalsPerRun()));
        t.Athlete = quint16(m.athlete());
    }
    // Test number 0 gets no progress display.
    if (t.TestNumber != 0) {
        ui_.appendStatusText(QStringLiteral(" - Processando Teste: ") + QString::number(t.TestNumber));
        ui_.showProgress(t.TestNumber);
    }
    const bool twoByteSensors = t.Protocol == 8;
    for (int i = 0; i < n; ++i)
        takeRecord(m.record(i, twoByteSensors));
    ui_.refreshLiveGraphs();
}

void MessageHandler::takeRecord(const SensorRecord& r)
{
    TestBuffer& t = state_.test;
    const int s = r.sensor;
    if (s < 0 || s > TestBuffer::kMaxSensor)
        return; // no entry for it
    if (s > t.LastSensor)
        t.LastSensor = quint16(s);
    SensorEntry& e = t.entries[std::size_t(s)];
    e.Sensor = quint16(s);
    int metres = r.metres;
    if (metres == 0 && s > 0) {
        // MetresAskedFor limits the question to once per test number; the end and discard marks
        // reset it to 0.
        if (state_.MetresAskedFor != t.TestNumber) {
            askSplitLengths();
            state_.MetresAskedFor = t.TestNumber;
        }
        // Sensor 1 takes the first split's length and any later sensor takes the other one; sensor
        // 0 keeps 0 metres.
        metres = s == 1 ? state_.FirstSplitMetres : state_.OtherSplitMetres;
    }
    e.Metres = quint16(metres);
    e.Time = r.timeMs;
    // The previous speed counts only within a run; a run starts from rest.
    const int perRun = std::max<int>(1, t.IntervalsPerRun);
    // With 3 intervals per run, sensors 2 and 3 continue from the previous split, while sensor 4
    // starts a new run because (4-1)%3 is 0.
    const bool continuesRun = s > 1 && (s - 1) % perRun > 0;
    const double previous = continuesRun ? t.entries[std::size_t(s - 1)].Speed : 0.0;
    const metrics::SplitFigures f = metrics::splitFigures(e.Metres, e.Time, previous);
    e.Speed = f.ms;
    // The km/h scale follows the M/S scale only when that scale grows.
    if (e.Speed > state_.MsMax) {
        state_.MsMax = grownScale(state_.MsMax, e.Speed);
        state_.KmhMax = kmhScaleFor(state_.MsMax);
    }
    e.SpeedKmh = f.kmh;
    if (s >= 1)
        e.Acceleration = f.acceleration;
}

void MessageHandler::askSplitLengths()
{
    const QString prompt = QStringLiteral("Avaliação N.") + QString::number(state_.test.TestNumber);
    // Not a number, empty or cancelled is 0; a negative number is asked
    // again, and so is one the 16-bit metres field cannot hold.
    auto ask = [&](const QString& title) -> qint32 {
        for (;;) {
            const std::optional<QString> a = dialogs().input(ui_.dialogParent(), title, prompt, QString());
            if (!a)
                return 0;
            bool ok = false;
            // The answer is trimmed before parsing; a value above 65535 repeats the question
            // instead of returning.
            const qlonglong v = a->trimmed().toLongLong(&ok);
            if (!ok)
                return 0;
            if (v >= 0 && v <= 65535)
                return qint32(v);
        }
    };
    state_.FirstSplitMetres = ask(QStringLiteral("Metros da primeira parcial (Ou 0 para definir depois):"));
    state_.OtherSplitMetres = ask(QStringLiteral("Metros das parciais restantes (Ou 0 para definir depois) :"));
}

} // namespace zarnel
