// The files one command writes, written together once everything else has
// succeeded: each file whole, or none of them. A command first claims each
// path (refused when it names one of the command's inputs, however spelt, or
// another output), keeps the bytes here while it works, and commits at the
// end: every file goes to a temporary file beside its target, and only when
// all of them are on disk are they renamed into place. A failure on the way,
// or a command that ends early, leaves no output of the run, and an old file
// under an output's name stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OutputFiles {
public:
    // what: how the message names the path ("OUT", "--log"). False with a reason.
    bool claim(const std::string& path, const char* what, const std::vector<std::string>& inputs, std::string& error);
    void keep(const std::string& path, std::vector<uint8_t> bytes);
    bool commit(std::string& error);

    // The same file, however the two names are spelt: the same full path, or
    // the same file on disk (a link, a short name, another drive letter).
    static bool sameFile(const std::string& a, const std::string& b);

private:
    struct Output {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::string> claimed;
    std::vector<Output> kept;
};
