#include "Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool listed(std::initializer_list<const char*> names, const std::string& arg)
{
    for (const char* name : names)
        if (arg == name)
            return true;
    return false;
}

} // namespace

Arguments::Arguments(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions,
                     std::initializer_list<const char*> flagOptions)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positionals_.push_back(arg);
        } else if (listed(flagOptions, arg)) {
            options_.emplace_back(arg, std::string());
        } else if (listed(valueOptions, arg)) {
            if (i + 1 >= args.size()) {
                error_ = arg + " needs a value";
                return;
            }
            options_.emplace_back(arg, args[++i]);
        } else {
            error_ = "unknown option " + arg;
            return;
        }
    }
}

bool Arguments::complete(size_t count, const std::string& wrongCount, std::string& error) const
{
    if (!ok())
        error = error_;
    else if (positionals_.size() != count)
        error = wrongCount;
    else
        return true;
    return false;
}

bool Arguments::has(const std::string& option) const
{
    for (const auto& entry : options_)
        if (entry.first == option)
            return true;
    return false;
}

std::vector<std::string> Arguments::values(const std::string& option) const
{
    std::vector<std::string> result;
    for (const auto& entry : options_)
        if (entry.first == option)
            result.push_back(entry.second);
    return result;
}

std::string Arguments::value(const std::string& option, const std::string& fallback) const
{
    std::string result = fallback;
    for (const auto& entry : options_)
        if (entry.first == option)
            result = entry.second;
    return result;
}

bool Arguments::parseInteger(const std::string& text, long long min, long long max, long long& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value < min || value > max)
        return false;
    out = value;
    return true;
}

bool Arguments::parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // ERANGE with a finite result is an underflow: a subnormal float (or 0),
    // correctly rounded, and as valid a value as any other.
    if ((errno != 0 && errno != ERANGE) || *end != 0 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
