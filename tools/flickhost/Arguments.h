// The command line of one subcommand: positional arguments, options that take
// one value (and may repeat), and flags. Unknown options are an error.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class Arguments {
public:
    Arguments(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions,
              std::initializer_list<const char*> flagOptions);

    bool ok() const { return error_.empty(); }
    // ok() with exactly count positionals; else false with the error, or with wrongCount.
    bool complete(size_t count, const std::string& wrongCount, std::string& error) const;
    const std::string& error() const { return error_; }
    const std::vector<std::string>& positionals() const { return positionals_; }

    bool has(const std::string& option) const;
    // Every value given for the option, in order.
    std::vector<std::string> values(const std::string& option) const;
    // The last value given, or the fallback.
    std::string value(const std::string& option, const std::string& fallback) const;

    // Whole-text conversions: trailing characters, overflow and empty text fail.
    static bool parseInteger(const std::string& text, long long min, long long max, long long& out);
    static bool parseFloat(const std::string& text, float& out);

private:
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::string>> options_;
    std::string error_;
};
