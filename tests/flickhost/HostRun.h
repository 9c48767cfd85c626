// flickhost.exe run as a user runs it, in a child process, and where the test
// binaries find it and the plug-ins.
#pragma once

#include <string>
#include <vector>

struct HostRun {
    unsigned long exitCode = 0;
    std::string output; // stdout and stderr together, CRs removed
    std::vector<std::string> lines;

    const std::string& lastLine() const;
    bool hasLine(const std::string& prefix) const;
    // A whole line, compared with runs of spaces outside quotes squeezed to one.
    bool hasSqueezedLine(const std::string& line) const;
    // The first line that starts with prefix, or "".
    std::string lineStarting(const std::string& prefix) const;
};

HostRun runFlickhost(const std::vector<std::string>& arguments, unsigned timeoutMilliseconds = 240000);

std::string distFile(const std::string& name);
std::string testPlugin(const std::string& flaw);
// Runs of spaces outside double quotes become one, so that tests do not depend on column widths.
std::string squeezed(const std::string& text);
