/*
 * Collects edits and complaints under one mutex, and prints edits as text. Readers get copies, so
 * they can walk a result while other threads keep adding.
 */
#include "EditLog.h"

#include <sstream>

std::ostream& operator<<(std::ostream& out, const Edit& e)
{
    // Indexed by Edit::Kind, so the order must match the enum.
    static const char* const names[] = {"begin", "set", "end"};
    out << names[e.kind] << " " << e.index;
    if (e.kind == Edit::set)
        out << " " << e.value;
    return out;
}

std::string describe(const std::vector<Edit>& edits)
{
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart.
    out.precision(9);
    for (const Edit& e : edits)
        out << "{" << e << "} ";
    return out.str();
}

void EditLog::add(const Edit& e)
{
    std::lock_guard<std::mutex> guard(lock);
    list.push_back(e);
}

std::vector<Edit> EditLog::edits() const
{
    std::lock_guard<std::mutex> guard(lock);
    return list;
}

size_t EditLog::size() const
{
    std::lock_guard<std::mutex> guard(lock);
    return list.size();
}

void EditLog::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    list.clear();
    problems.clear();
}

std::vector<float> EditLog::values(int32_t index) const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<float> out;
    // Any negative index selects every parameter; begin and end entries are skipped because their
    // value carries nothing.
    for (const Edit& e : list)
        if (e.kind == Edit::set && (index < 0 || e.index == index))
            out.push_back(e.value);
    return out;
}

void EditLog::complain(const std::string& what)
{
    std::lock_guard<std::mutex> guard(lock);
    problems.push_back(what);
}

std::vector<std::string> EditLog::complaints() const
{
    std::lock_guard<std::mutex> guard(lock);
    return problems;
}
