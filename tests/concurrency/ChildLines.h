#pragma once
// The line protocol of the programs the concurrency test drives: commands
// come one a line on standard input, answers go to standard output.
#include "common/Error.h"
#include <QString>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace zarnel::test {

inline void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The next command, or an empty string at the end of input.
inline QString nextCommand()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return {};
    return QString::fromStdString(line).trimmed();
}

// Runs one command; whatever error escapes it is said as "error TEXT", the
// text a user would have been shown.
template <typename F>
void runCommand(F&& f)
{
    try {
        f();
    } catch (const Error& e) {
        say(QStringLiteral("error ") + e.userText());
    } catch (const std::exception& e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
    }
}

} // namespace zarnel::test
