#pragma once
// What print's exports hold, read back by the tests that run it as a process.
#include <QString>
#include <map>
#include <vector>

namespace zarnel::test {

// An export as print wrote it: per evaluation its observation and its splits.
struct Exported {
    QString observation;
    int splits = 0;
};

// Sets problem (and returns what was read) when the file is not an export.
std::map<int, Exported> readExport(const QString& path, QString& problem);
// The evaluation numbers of a one-column list export, after its heading.
std::vector<int> readList(const QString& path, QString& problem);

} // namespace zarnel::test
