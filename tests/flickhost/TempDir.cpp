/*
 * Gives a test its own folder under the system's temporary directory and removes it when the
 * object dies. The constructor settles root, and the other methods build their paths on it.
 * files() serves both the tests, which compare whole listings, and the destructor, which deletes
 * what it lists.
 */
#include "TempDir.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>

TempDir::TempDir()
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static unsigned counter = 0;
    // CreateDirectoryA fails when the name exists, so a leftover folder only moves the counter on.
    for (;;) {
        root = std::string(base) + "flickhost-test-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++counter);
        if (CreateDirectoryA(root.c_str(), nullptr))
            break;
    }
}

TempDir::~TempDir()
{
    // RemoveDirectoryA removes only an empty folder, so the files go first.
    for (const std::string& name : files())
        DeleteFileA(path(name).c_str());
    RemoveDirectoryA(root.c_str());
}

std::vector<std::string> TempDir::files() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Windows promises no order here.
    std::sort(names.begin(), names.end());
    return names;
}

bool TempDir::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::ofstream file(path(name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::vector<unsigned char> TempDir::read(const std::string& name) const
{
    std::ifstream file(path(name), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
