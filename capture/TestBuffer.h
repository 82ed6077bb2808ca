#pragma once
// The test being captured and the capture state around it. One of each
// lives in plix from start-up to close, owned by the main window and read
// by recording, capture control and the live graphs.
#include <QtGlobal>
#include <array>

namespace zarnel {

struct SensorEntry {
    quint16 Sensor = 0;
    quint16 Metres = 0;
    qint32 Time = 0;          // split time in ms; entry 0: reaction time
    double Speed = 0;         // m/s
    double SpeedKmh = 0;      // km/h
    double Acceleration = 0;  // m/s²
};

struct TestBuffer {
    static constexpr int kMaxSensor = 3000;

    qint32 TestNumber = 0;
    quint8 Protocol = 0;
    quint8 Day = 0, Month = 0, Year = 0;
    quint8 Group = 0;
    quint16 LastSensor = 0;
    quint8 IntervalsPerRun = 0;
    quint16 Athlete = 0;
    std::array<SensorEntry, kMaxSensor + 1> entries{};

    // Every field and entry to zero.
    void clear() { *this = TestBuffer(); }
};

// Top of the M/S live graph's scale after a reset.
inline constexpr float kInitialMsMax = 9.0f;
// Km/H is 3.6 × M/S, computed in double and kept in single precision.
inline float kmhScaleFor(float msMax) { return float(3.6 * double(msMax)); }

struct CaptureState {
    TestBuffer test;
    float MsMax = kInitialMsMax;
    float KmhMax = kmhScaleFor(kInitialMsMax);
    bool TestPending = false;
    bool NewTest = true;
    bool Busy = false;
    qint32 MetresAskedFor = 0;
    qint32 FirstSplitMetres = 0;
    qint32 OtherSplitMetres = 0;
    // A test rebuilt from the journal at start-up is still pending: the
    // next capture start continues it instead of clearing it.
    bool Resumed = false;
    // The user chose to keep a test the store refused; its journal rows
    // stay until it is stored.
    bool KeptForRetry = false;
    // Data messages are the rest of a test cut off by a capture stop (or by
    // a service that died): they are set aside until the next test starts.
    bool SetAside = false;
    int SetAsideCount = 0;

    // Reset of the test buffer: the test to zero, the scales back to 9 M/S,
    // nothing pending. The other flags keep their values.
    void resetTestBuffer()
    {
        test.clear();
        MsMax = kInitialMsMax;
        KmhMax = kmhScaleFor(kInitialMsMax);
        TestPending = false;
    }
};

} // namespace zarnel
