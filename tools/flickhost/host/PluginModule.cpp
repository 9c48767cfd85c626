/*
 * Loads a plug-in DLL, finds its entry point and, when that fails, works out a reason the user can
 * act on. A successful load leaves the handle, entry point, its name and the path set together;
 * unload clears all four. Instances run code inside the DLL, so they must be gone before unload or
 * the destructor.
 */
#include "PluginModule.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

std::string systemMessage(DWORD code)
{
    // FormatMessageA allocates the text itself and stores its address here, hence the odd cast and
    // the LocalFree after copying.
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text)
        LocalFree(text);
    // System texts end in a period and line break, which would break the one-line message: code
    // 126 becomes "error 126: The specified module could not be found".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    char number[32];
    std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(code));
    return message.empty() ? number : std::string(number) + ": " + message;
}

// Why LoadLibrary refused a file, from its PE header: hosts only load DLLs of
// their own bitness, and users mix the two up.
std::string whyNotLoadable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> head(4096, 0);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const size_t got = static_cast<size_t>(file.gcount());
    if (got < 64 || head[0] != 'M' || head[1] != 'Z')
        return path + " is not a Windows DLL, so it is not a VST 2 plug-in";
    // The four bytes at 60 hold the PE header's offset, lowest first: 80 00 00 00 in hex is 128.
    const size_t pe = head[60] | head[61] << 8 | head[62] << 16 | static_cast<size_t>(head[63]) << 24;
    if (pe + 6 > got || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
        return path + " is not a Windows DLL, so it is not a VST 2 plug-in";
    const unsigned machine = head[pe + 4] | head[pe + 5] << 8;
    const bool is64 = machine == 0x8664;
    const bool is32 = machine == 0x014c;
    // Speaks up only for the other bitness: a 0x014c file in a 64-bit flickhost is reported as a
    // 32-bit DLL. Otherwise the result is empty and load falls back on the system's message.
    if ((is64 || is32) && (is64 != (sizeof(void*) == 8)))
        return path + " is a " + (is64 ? "64" : "32") + "-bit DLL; this flickhost is " + PluginModule::hostBits() +
               "-bit (use the " + (is64 ? "win64" : "win32") + " build of flickhost)";
    return "";
}

} // namespace

PluginModule::~PluginModule() { unload(); }

const char* PluginModule::hostBits() { return sizeof(void*) == 8 ? "64" : "32"; }

bool PluginModule::load(const std::string& path, std::string& error)
{
    // Any former module goes first, so a failed load leaves this object empty, not holding the old
    // plug-in.
    unload();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "cannot open " + path + ": no such file";
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = path + " is a folder, not a plug-in DLL";
        return false;
    }
    // A full path lets the loader find DLLs that sit beside the plug-in, as hosts do.
    char full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // A length of 0 means failure, and one of at least the buffer's size means it did not fit;
    // either way the path is used as typed.
    const std::string loadPath = length > 0 && length < sizeof full ? std::string(full) : path;
    module = LoadLibraryExA(loadPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        // Read at once, because opening the file in whyNotLoadable can overwrite the last error.
        const DWORD code = GetLastError();
        const std::string why = whyNotLoadable(path);
        error = !why.empty() ? why : "cannot load " + path + " (" + systemMessage(code) + ")";
        return false;
    }
    // The first name found wins, so a DLL that exports both is entered through VSTPluginMain.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (FARPROC address = GetProcAddress(module, name)) {
            entryPoint = reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(address));
            entryPointName = name;
            break;
        }
    }
    if (!entryPoint) {
        // Lets go of a DLL that loaded but has no entry point, so false always means nothing is
        // held.
        unload();
        error = path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
        return false;
    }
    modulePath = path;
    return true;
}

void PluginModule::unload()
{
    // The null test lets unload run at any time, also twice or before the first load.
    if (module)
        FreeLibrary(module);
    module = nullptr;
    entryPoint = nullptr;
    entryPointName = "";
    modulePath.clear();
}
