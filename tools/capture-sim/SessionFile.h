#pragma once
// The session file of capture-sim: what the simulated collector sends, in
// order. The format is described in README.md beside this file.
#include "MessageEncoder.h"
#include <QList>
#include <QString>
#include <vector>

namespace zarnel::sim {

struct Step {
    enum Kind { Control, Data, Oversize, Random, Pause } kind = Control;
    int value = 0;                   // control type, oversize length, random count, pause ms
    TestHeader header;               // Data, Oversize
    std::vector<RecordSpec> records; // Data: at most 256
};

struct Session {
    std::vector<Step> steps;
    // Messages one pass writes (pauses excluded); a long file of large
    // random steps goes past the int range.
    qint64 messageCount() const;
};

// Parses the text of a session; on error returns false with
// "<source>:<line>: <reason>" in error.
bool parseSession(const QString& text, const QString& source, Session& out, QString& error);
bool loadSession(const QString& path, Session& out, QString& error);

} // namespace zarnel::sim
