#pragma once
// Writing capture messages as the capture service does. Shared by the
// simulator, the tests and the benchmarks so all speak one layout.
#include <QByteArray>
#include <QString>
#include <span>

namespace zarnel {

struct TestHeader {
    int testNumber = 0;       // 0 to 65535
    int protocol = 0;         // protocol byte; 8 means two-byte sensor numbers
    int day = 0, month = 0, year = 0; // year counted from 2000
    int group = 0;
    int intervalsPerRun = 1;
    int athlete = 0;          // 0 to 65535
};

struct RecordSpec {
    int sensor = 0;
    int metres = 0;
    qint64 timeMs = 0;
};

// Why a test or record cannot be put in a message; empty when it can.
QString headerProblem(const TestHeader& h);
QString recordProblem(const RecordSpec& r, bool twoByteSensors);

// Most records one message can carry inside a slot.
inline constexpr int kMaxRecordsPerMessage = 256;

// A data message with the header and records (at most 256); records are
// encoded with two-byte sensor numbers when the header's protocol is 8.
// Throws std::invalid_argument when a value does not fit its bytes.
QByteArray encodeDataMessage(const TestHeader& h, std::span<const RecordSpec> records);
// A control message of the given type (1 new test, 2 end, 3 discard, or any
// other byte) with length field 0.
QByteArray encodeControlMessage(int type);

} // namespace zarnel
