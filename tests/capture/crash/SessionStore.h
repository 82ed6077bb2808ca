#pragma once
// Sessions for capture-sim written by the capture tests, and what the store
// holds of them afterwards, read as one snapshot.
#include <QString>
#include <map>
#include <vector>

namespace zarnel::test {

struct SessionTest {
    int number = 0;
    int sensors = 0;   // splits; sensor 0 carries the reaction time
    int splitMs = 0;   // every split of the test
    int reactionMs = 0;
    int metres = 0;
    int intervals = 1;
    int perMessage = 40; // records per data message
};

struct StoredTest {
    int rows = 0;
    qint64 msSum = 0;
    int zeroRows = 0;
    bool hasReaction = false;
};

// Tests of 1 to 3000 splits, most of them short, numbered from first.
std::vector<SessionTest> randomTests(quint32 seed, int count, int first);
// Protocol 8 (two-byte sensor numbers), athletes 1 to 7 in turn.
bool writeSession(const QString& path, const std::vector<SessionTest>& tests);
std::map<int, StoredTest> readStore(const QString& file);
bool whole(const StoredTest& s, const SessionTest& t);

} // namespace zarnel::test
