#pragma once
// --help and --version, answered before the application object exists: no
// display, store or settings are needed to read them.
#include <optional>

namespace zarnel {

struct ProgramInfo {
    const char* name;    // the program's own name, shown with the version
    const char* version; // the build's version stamp
    const char* help;    // Portuguese help text (UTF-8); "%1" is the name it was called by
    bool usesDataFolder; // the help ends with where the data folder is
};

enum class InfoRequest { None, Help, Version };

// What the command line asks. Windowed programs and the report viewer read
// only their first argument (their other arguments keep their meaning);
// command-line tools read every argument up to "--". "--help", "-h", "-?"
// ask for help, "--version" for the version.
InfoRequest infoRequest(int argc, const char* const* argv, bool firstArgumentOnly);

// Prints the help or the version to standard output and gives the exit
// status (0); nothing when the command line asks neither.
std::optional<int> answerInfoRequest(int argc, const char* const* argv, const ProgramInfo& info,
                                     bool firstArgumentOnly);

} // namespace zarnel
