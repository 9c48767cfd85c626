// The subcommands of flickhost. Each one lives in its own source file; adding a
// subcommand is one declaration and one line of the table.
#pragma once

#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runInfo(const CommandArgs& args);
int runRender(const CommandArgs& args);
int runValidate(const CommandArgs& args);
int runEditor(const CommandArgs& args);

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const CommandArgs& args);
};

inline constexpr Command kCommands[] = {
    {"info", "info PLUGIN.dll", runInfo},
    {"render", "render PLUGIN.dll IN.wav OUT.wav [--param INDEX|NAME=VALUE]... [--block N] [--accumulate] [--log FILE]",
     runRender},
    {"validate", "validate PLUGIN.dll [--seed N] [--quick] [--check NAME]... [--timeout SECONDS]", runValidate},
    {"editor",
     "editor PLUGIN.dll --screenshot FILE.png [--param INDEX|NAME=VALUE]... [--click X,Y[,ctrl|shift|right]]... "
     "[--drag X0,Y0:X1,Y1]...",
     runEditor},
};

// One line on stderr, "flickhost: error: ...", and the exit code to return.
int reportError(const std::string& message);
// The usage line of one command after an error in its arguments.
int reportUsage(const char* command, const std::string& message);
