/*
 * Recognises help and version requests on a command line and answers them on standard output.
 * infoRequest scans the arguments in order, stops at "--", and the first match wins.
 * answerInfoRequest prints the version line or the help text. The help gets the data-folder
 * paragraph appended when the program uses that folder, and each "%1" is replaced by the name the
 * program was called by. It then returns exit status 0.
 */
#include "CommandLineInfo.h"
#include "DataFolder.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zarnel {

namespace {

InfoRequest classify(const char* arg)
{
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "-?") == 0)
        return InfoRequest::Help;
    if (std::strcmp(arg, "--version") == 0)
        return InfoRequest::Version;
    return InfoRequest::None;
}

// The name the program was started by: a launcher's name when run through one.
std::string calledName(const char* argv0, const char* fallback)
{
    // A missing or empty argv[0] falls back to the program's own name; otherwise only the part
    // after the last slash is kept.
    if (!argv0 || !*argv0)
        return fallback;
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

// How every program that reads the store finds it.
std::string dataFolderHelp()
{
    const std::string lab = laboratoryFolder().toStdString();
    return "\nPasta de dados (banco zarnel.db, relatórios e tabelas de trabalho):\n"
           "  ZARNEL_HOME, quando definida; senão, na suíte instalada, $XDG_DATA_HOME/zarnel\n"
           "  (~/.local/share/zarnel), criada ao iniciar, ou a pasta do laboratório " + lab + "\n"
           "  quando a configuração [Instalacao] PastaDeDados=laboratorio a escolhe\n"
           "  (~/.config/Quelra.Zarnel.ini ou /etc/xdg/Quelra.Zarnel.ini); na pasta de\n"
           "  compilação, a pasta do executável.\n";
}

} // namespace

InfoRequest infoRequest(int argc, const char* const* argv, bool firstArgumentOnly)
{
    // Example: with firstArgumentOnly, last is at most 2, so only argv[1] is checked, and "prog
    // file --help" asks for nothing.
    const int last = firstArgumentOnly ? std::min(argc, 2) : argc;
    for (int i = 1; i < last; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        const InfoRequest r = classify(argv[i]);
        if (r != InfoRequest::None)
            return r;
    }
    return InfoRequest::None;
}

std::optional<int> answerInfoRequest(int argc, const char* const* argv, const ProgramInfo& info,
                                     bool firstArgumentOnly)
{
    switch (infoRequest(argc, argv, firstArgumentOnly)) {
    case InfoRequest::None:
        return std::nullopt;
    case InfoRequest::Version:
        std::printf("%s (Zarnel) %s\n", info.name, info.version);
        break;
    case InfoRequest::Help: {
        std::string text = info.help;
        if (info.usesDataFolder)
            text += dataFolderHelp();
        const std::string name = calledName(argc > 0 ? argv[0] : nullptr, info.name);
        // The search resumes after the inserted name, so a name that itself contains "%1" is not
        // replaced again.
        for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + name.size()))
            text.replace(at, 2, name);
        std::fputs(text.c_str(), stdout);
        break;
    }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace zarnel
