/*
 * Runs plug-in checks as pairs of processes: the parent starts one child for each check it
 * reaches, and the child runs that check and writes a result line. The parent combines the
 * captured lines with how the process ended into one report, prints it and adds it to the totals.
 * The report of the check named entry steers those after it in kChecks: a failure there ends the
 * run, and a pass settles whether the editor checks are worth starting.
 */
#include "Validator.h"

#include "Check.h"
#include "ChildProcess.h"
#include "CrashGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Starts out as failed and with an editor, so a child that says nothing counts as a failure and
// never causes editor checks to be left out.
struct ChildReport {
    CheckStatus status = CheckStatus::failed;
    std::string text;
    bool hasEditor = true;
};

const char* statusWord(CheckStatus status)
{
    switch (status) {
    case CheckStatus::passed:
        return "pass";
    case CheckStatus::skipped:
        return "skip";
    default:
        return "FAIL";
    }
}

std::string exitMeaning(unsigned long code)
{
    char text[64];
    // The code is printed in both bases because Windows exception codes are known by their hex
    // form: 3221225477 reads as 0xC0000005, an access violation.
    std::snprintf(text, sizeof text, "exit code %lu (0x%08lX)", code, code);
    return text;
}

// Reads the protocol lines of a check's process: "at", "info", "result", "crash".
ChildReport interpret(const ChildProcess::Result& child, int timeoutSeconds)
{
    ChildReport report;
    // Each "at" line replaces the context, so a timeout or a silent end names the last step the
    // child announced, or "starting" when it announced none.
    std::string context = "starting", result, crash;
    bool haveResult = false;
    std::istringstream lines(child.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 3, "at ") == 0)
            context = line.substr(3);
        else if (line == "info editor=0")
            report.hasEditor = false;
        else if (line.compare(0, 6, "crash ") == 0)
            crash = line.substr(6);
        else if (line.compare(0, 7, "result ") == 0) {
            haveResult = true;
            result = line.substr(7);
        }
    }
    // The order decides which cause wins. A timeout outranks a crash line, and a crash line
    // outranks a result, so a process that reported "passed" and then crashed still fails.
    if (!child.started) {
        report.text = "the check process did not start (error " + std::to_string(child.startError) + ")";
    } else if (child.timedOut) {
        report.text = "timed out after " + std::to_string(timeoutSeconds) + " s during " + context;
    } else if (!crash.empty()) {
        report.text = "crashed: " + crash;
    } else if (!haveResult) {
        report.text = "the check process ended without a result, " + exitMeaning(child.exitCode) + ", during " +
                      context;
    } else {
        // For "passed 12 blocks" the word is "passed" and the text is "12 blocks". Without a space
        // the whole string is the word and the text stays empty.
        const size_t space = result.find(' ');
        const std::string word = result.substr(0, space);
        report.text = space == std::string::npos ? "" : result.substr(space + 1);
        // A word other than these two counts as failed, so a garbled result line cannot pass.
        report.status = word == "passed"    ? CheckStatus::passed
                        : word == "skipped" ? CheckStatus::skipped
                                            : CheckStatus::failed;
    }
    return report;
}

void printLine(CheckStatus status, const char* name, const std::string& text, double seconds)
{
    std::printf("%-5s %-23s %s  [%.2f s]\n", statusWord(status), name, text.c_str(), seconds);
    // Flushed after each line so that progress shows at once even when the output goes to a pipe
    // or a file.
    std::fflush(stdout);
}

bool selected(const Validator::Options& options, const char* name)
{
    return options.only.empty() || std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

} // namespace

bool Validator::isCheck(const std::string& name)
{
    for (const CheckSpec& check : kChecks)
        if (name == check.name)
            return true;
    return false;
}

std::string Validator::checkNames()
{
    std::string names;
    for (const CheckSpec& check : kChecks)
        names += (names.empty() ? "" : ", ") + std::string(check.name);
    return names;
}

int Validator::run(const Options& options)
{
    std::printf("flickhost validate %s\n", options.plugin.c_str());
    std::printf("seed %lu, %s run, each check in a process of its own\n", static_cast<unsigned long>(options.seed),
                options.quick ? "quick" : "full");
    std::fflush(stdout);
    int passed = 0, failed = 0, notStarted = 0;
    bool editorKnown = false, hasEditor = true, entryFailed = false;
    // Editor checks that are selected and not yet started. It drops by one after each editor check
    // that runs, so the skip line below can tell how many were left out.
    int editorChecksLeft = 0;
    for (const CheckSpec& check : kChecks)
        editorChecksLeft += check.needsEditor && selected(options, check.name);

    for (const CheckSpec& check : kChecks) {
        if (!selected(options, check.name))
            continue;
        if (entryFailed) {
            int left = 0;
            // Comparing addresses within kChecks counts this check and the selected ones after it:
            // with ten selected and entry the first to run, a failed entry leaves nine.
            for (const CheckSpec& other : kChecks)
                left += selected(options, other.name) && &other >= &check;
            std::printf("%-5s %-23s not run: the plug-in did not load (%d check%s)\n", "skip", "other checks", left,
                        left == 1 ? "" : "s");
            break;
        }
        if (check.needsEditor && editorKnown && !hasEditor) {
            std::printf("%-5s %-23s the plug-in has no editor (effFlagsHasEditor is clear): %d editor check%s "
                        "not run\n",
                        "skip", "editor checks", editorChecksLeft, editorChecksLeft == 1 ? "" : "s");
            // This ends the whole loop, not just this check, so the editor checks have to stand
            // last in kChecks.
            break;
        }
        // A positive option replaces the limit of every check; otherwise each check keeps its own.
        // Both are in seconds and become milliseconds for the child process.
        const int timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : check.timeoutSeconds;
        // The seed is handed on, as is the quick setting below, so that the child works under the
        // same conditions as the parent printed.
        std::vector<std::string> arguments = {ChildProcess::selfPath(),     "validate",    options.plugin, "--seed",
                                              std::to_string(options.seed), "--run-check", check.name};
        if (options.quick)
            arguments.push_back("--quick");
        const ChildProcess::Result child = ChildProcess::run(arguments, static_cast<unsigned>(timeout) * 1000u);
        const ChildReport report = interpret(child, timeout);
        printLine(report.status, check.name, report.text, child.seconds);
        passed += report.status == CheckStatus::passed;
        failed += report.status == CheckStatus::failed;
        // 2 and 3: no such file or folder, which no second try mends.
        notStarted += !child.started && child.startError != 2 && child.startError != 3;
        editorChecksLeft -= check.needsEditor;
        // hasEditor is relied on only after entry passed. When entry is not selected, editorKnown
        // stays false and the selected editor checks run.
        if (std::strcmp(check.name, "entry") == 0) {
            editorKnown = report.status == CheckStatus::passed;
            hasEditor = report.hasEditor;
            entryFailed = report.status == CheckStatus::failed;
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Checks whose process Wine did not start say nothing of the plug-in: when
    // they are all that failed, the run says so, for the one retry policy.
    if (failed > 0 && failed == notStarted) {
        std::printf("host-side: Wine did not start %d check process%s\n", notStarted, notStarted == 1 ? "" : "es");
        std::fflush(stdout);
        // Three failures that are all counted as not started give 75. If just one of the three has
        // another cause, the run returns 1.
        return 75;
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

int Validator::runCheck(const Options& options, const std::string& name)
{
    // Installed before any check runs, so that the guard is in place by the time plug-in code can
    // crash.
    CrashGuard::install();
    CheckContext context;
    context.plugin = options.plugin;
    context.seed = options.seed;
    context.quick = options.quick;
    // Stands as the outcome when no entry of kChecks has the name, so an unknown check is reported
    // as a failure.
    CheckOutcome outcome = CheckOutcome::fail("no such check: " + name);
    for (const CheckSpec& check : kChecks) {
        if (name != check.name)
            continue;
        // Either exception becomes a failed outcome, so the result line below is still written.
        // The two handlers keep a check's own verdict apart from an error in the validator.
        try {
            outcome = check.run(context);
        } catch (const CheckFailure& failure) {
            outcome = CheckOutcome::fail(failure.what());
        } catch (const std::exception& error) {
            outcome = CheckOutcome::fail(std::string("the validator itself failed: ") + error.what());
        }
    }
    const char* word = outcome.status == CheckStatus::passed    ? "passed"
                       : outcome.status == CheckStatus::skipped ? "skipped"
                                                                : "failed";
    CrashGuard::writeLine(("result " + std::string(word) + " " + outcome.text).c_str());
    // Zero even for a failed check: the verdict travels in the result line, and the parent looks
    // at the exit code only when that line did not arrive.
    return 0;
}
