#include "Commands.h"

#include <cstdio>
#include <cstring>

int reportError(const std::string& message)
{
    std::fprintf(stderr, "flickhost: error: %s\n", message.c_str());
    std::fflush(stderr);
    return kExitFailure;
}

int reportUsage(const char* command, const std::string& message)
{
    for (const Command& entry : kCommands)
        if (std::strcmp(entry.name, command) == 0)
            std::fprintf(stderr, "flickhost: error: %s (usage: flickhost %s)\n", message.c_str(), entry.usage);
    std::fflush(stderr);
    return kExitUsage;
}
