#pragma once
// The store the demo starts from (scripts/run.sh): the athletes, groups and
// protocols the sample capture sessions name, and a short history of
// earlier evaluations with body mass, so every window shows named athletes
// and the viewer shows a RAST page and a sprint profile at once.
#include <QDate>
#include <QList>
#include <QString>

namespace zarnel {

class EvaluationTables;

struct DemoAthlete {
    int number;
    const char* name;
    const char* nickname;
    QDate birth;
    const char* sex;
    const char* sport;
    const char* position;
};

struct DemoGroup {
    int number;
    const char* season;  // Temporada, shown as the group
    const char* remark;  // Observacao
};

// A protocol of a new store as a session's tests take it: runs of equal
// splits.
struct DemoProtocol {
    int number;
    int runs;
    int splitsPerRun;
    int metresPerSplit;
};

const QList<DemoAthlete>& demoAthletes();
const QList<DemoGroup>& demoGroups();
// The protocols of a new store (commonSprintProtocols), with their shape.
const QList<DemoProtocol>& demoProtocols();

struct DemoCount {
    int athletes = 0, groups = 0, protocols = 0, evaluations = 0;
};

// Adds whatever of the demo catalogue the store lacks, by number; rows
// already there are kept as they are. Into a store without evaluations it
// also writes the history. One transaction. A store on a server is refused
// (made-up rows never go into a lab's server). Throws StoreError.
DemoCount fillDemoStore(EvaluationTables& tables);

} // namespace zarnel
