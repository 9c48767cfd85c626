// flickhost validate PLUGIN.dll [--seed N] [--quick] [--check NAME]... [--timeout SECONDS]
#include "Arguments.h"
#include "Commands.h"
#include "tools/flickhost/validate/Validator.h"

#include <windows.h>

namespace {

constexpr const char* kCommand = "validate";

} // namespace

// Checks the options one after another and returns a usage error at the first bad one, so the
// Validator starts only with a complete set. With --run-check the same options go to runCheck
// together with the name given.
int runValidate(const CommandArgs& args)
{
    const Arguments parsed(args, {"--seed", "--check", "--timeout", "--run-check"}, {"--quick"});
    std::string error;
    if (!parsed.complete(1, "validate takes one PLUGIN.dll", error))
        return reportUsage(kCommand, error);
    Validator::Options options;
    options.plugin = parsed.positionals()[0];
    options.quick = parsed.has("--quick");
    long long number = 0;
    // Without --seed every run differs; the seed is printed so that a failure can be repeated.
    const std::string seed = parsed.value("--seed", std::to_string(GetTickCount() % 1000000u));
    // The default seed, 0 to 999999, takes the same path as a typed one. The upper bound is the
    // largest uint32_t, so the cast below keeps the value.
    if (!Arguments::parseInteger(seed, 0, 0xFFFFFFFFll, number))
        return reportUsage(kCommand, "--seed takes a whole number from 0 to 4294967295");
    options.seed = static_cast<uint32_t>(number);
    // Without the option, timeoutSeconds keeps the default that Options gives it.
    if (parsed.has("--timeout")) {
        if (!Arguments::parseInteger(parsed.value("--timeout", ""), 1, 3600, number))
            return reportUsage(kCommand, "--timeout takes a number of seconds from 1 to 3600");
        options.timeoutSeconds = static_cast<int>(number);
    }
    for (const std::string& name : parsed.values("--check")) {
        if (!Validator::isCheck(name))
            return reportUsage(kCommand,
                               "no check is called '" + name + "' (the checks: " + Validator::checkNames() + ")");
        // Names are kept in the order given, repeats included; without --check the list gets no
        // entries.
        options.only.push_back(name);
    }
    if (parsed.has("--run-check"))
        return Validator::runCheck(options, parsed.value("--run-check", ""));
    return Validator::run(options);
}
