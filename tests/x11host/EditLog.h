// What an editor told its host, in one form for both formats: a gesture's
// begin (LV2 touch on, VST 2 beginEdit), a value (write_function, automate)
// and its end. Editors may call from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct Edit {
    enum Kind { begin, set, end };
    Kind kind;
    int32_t index;
    float value; // 0 for begin and end

    bool operator==(const Edit& o) const { return kind == o.kind && index == o.index && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Edit& e);
std::string describe(const std::vector<Edit>& edits);

class EditLog {
public:
    void add(const Edit& e);
    std::vector<Edit> edits() const;
    size_t size() const;
    void clear();
    // The values set, in order, for one index (or all, for -1).
    std::vector<float> values(int32_t index = -1) const;
    // Anything that is not an edit: a malformed call, described.
    void complain(const std::string& what);
    std::vector<std::string> complaints() const;

private:
    mutable std::mutex lock;
    std::vector<Edit> list;
    std::vector<std::string> problems;
};
