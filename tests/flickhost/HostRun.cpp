/*
 * Runs the flickhost executable as a child process and turns the result into a HostRun that tests
 * query. runFlickhost fills exitCode, output and lines; the member helpers only read lines. Text
 * with variable column widths is compared through squeezed, which leaves quoted parts as they are.
 */
#include "HostRun.h"

#include "tools/flickhost/validate/ChildProcess.h"

#include <sstream>
#include <string>

const std::string& HostRun::lastLine() const
{
    // Static, because the returned reference must outlive the call when there are no lines.
    static const std::string none;
    return lines.empty() ? none : lines.back();
}

std::string HostRun::lineStarting(const std::string& prefix) const
{
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    return "";
}

bool HostRun::hasLine(const std::string& prefix) const { return !lineStarting(prefix).empty(); }

HostRun runFlickhost(const std::vector<std::string>& arguments, unsigned timeoutMilliseconds)
{
    std::vector<std::string> command = {FLICKHOST_EXE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ChildProcess::Result result = ChildProcess::run(command, timeoutMilliseconds);
    HostRun run;
    // 0xDEAD marks a run that did not start or timed out, so a test expecting 0 or 1 fails.
    run.exitCode = result.started && !result.timedOut ? result.exitCode : 0xDEAD;
    run.output = result.started ? result.output
                                : "(flickhost did not start: error " + std::to_string(result.startError) + ")\n";
    std::istringstream stream(result.output);
    for (std::string line; std::getline(stream, line);)
        run.lines.push_back(line);
    return run;
}

std::string distFile(const std::string& name) { return std::string(FW_DIST_DIR) + "/" + name; }

std::string testPlugin(const std::string& flaw) { return std::string(FW_TESTPLUG_DIR) + "/testplug_" + flaw + ".dll"; }

std::string squeezed(const std::string& text)
{
    std::string result;
    bool quoted = false;
    for (char c : text) {
        // Toggled before the space test, so in 0   "a  b" the first gap shrinks to one space and
        // the quoted gap stays.
        quoted ^= c == '"';
        if (quoted || c != ' ' || result.empty() || result.back() != ' ')
            result += c;
    }
    return result;
}

bool HostRun::hasSqueezedLine(const std::string& line) const
{
    // Only the candidate is squeezed; line must already be in that form.
    for (const std::string& candidate : lines)
        if (squeezed(candidate) == line)
            return true;
    return false;
}
