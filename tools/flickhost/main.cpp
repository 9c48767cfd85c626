// flickhost: loads any VST 2 plug-in of its own bitness and prints, renders or
// validates it. The subcommands are listed in Commands.h.
#include "Commands.h"
#include "tools/flickhost/window/WineWindowMode.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

#define FW_TEXT(x) #x
#define FW_NUMBER_TEXT(x) FW_TEXT(x)
// From VERSION, through the build's definitions.
constexpr const char* kVersion = FW_NUMBER_TEXT(FLICKWISE_VERSION_MAJOR) "." FW_NUMBER_TEXT(
    FLICKWISE_VERSION_MINOR) "." FW_NUMBER_TEXT(FLICKWISE_VERSION_MICRO);

int usage(FILE* to)
{
    std::fprintf(to, "usage:\n  flickhost --version\n");
    for (const Command& command : kCommands)
        std::fprintf(to, "  flickhost %s\n", command.usage);
    return to == stdout ? kExitOk : kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // A missing dependency of a plug-in must be an error message, not a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Before any window: the editor and its checks open and close many.
    WineWindowMode::keepUnmanaged();
    if (argc < 2)
        return usage(stderr);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)
        return usage(stdout);
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("flickhost %s\n", kVersion);
        return kExitOk;
    }
    const CommandArgs args(argv + 2, argv + argc);
    for (const Command& command : kCommands)
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(args);
    std::fprintf(stderr, "flickhost: error: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
