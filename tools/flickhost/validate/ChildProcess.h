// Runs a program, collects everything it writes to stdout and stderr, and ends
// it if it runs past a time limit. The validator runs each check this way, so
// that a plug-in that crashes or hangs fails one check instead of the run.
#pragma once

#include <string>
#include <vector>

class ChildProcess {
public:
    struct Result {
        bool started = false;
        unsigned long startError = 0; // GetLastError of a failed start
        bool timedOut = false;
        unsigned long exitCode = 0;
        std::string output; // stdout and stderr, interleaved, CRs removed
        double seconds = 0.0;
    };

    static Result run(const std::vector<std::string>& arguments, unsigned timeoutMilliseconds);

    // The command line of one argument, quoted the way the C runtime splits it again.
    static std::string quote(const std::string& argument);
    // This program's own path, for running itself.
    static std::string selfPath();
};
