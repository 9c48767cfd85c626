// flickhost validate: runs each check of Check.h in a process of its own (this
// same program, with --run-check), so that a crash, an abort or a hang of the
// plug-in fails that one check and the run goes on. Prints one line per check
// and then "N passed, M failed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Validator {
public:
    struct Options {
        std::string plugin;
        uint32_t seed = 1;
        bool quick = false;
        std::vector<std::string> only; // check names; empty means all
        int timeoutSeconds = 0; // per check; 0 means each check's own limit
    };

    // The parent: 0 when every check that ran passed.
    static int run(const Options& options);
    // Inside the check's process: runs one check and writes its protocol lines.
    static int runCheck(const Options& options, const std::string& check);
    static bool isCheck(const std::string& name);
    static std::string checkNames();
};
