#pragma once
// sprint-profile: the profiles of stored evaluations for other programs,
// as a tab-delimited table or JSON. The whole command lives here so that
// tests and the benchmark run it without a process.
#include <QStringList>
#include <cstdio>

namespace zarnel::profile {

// args: the command line without the program name. Writes the report to out
// and messages to err; returns the exit status (0 done, 1 the store or the
// evaluation could not be read, 2 a wrong command line).
int runSprintProfile(const QStringList& args, std::FILE* out, std::FILE* err);

} // namespace zarnel::profile
