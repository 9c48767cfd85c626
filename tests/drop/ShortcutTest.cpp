// Shell shortcuts made for real with IShellLinkA under this system, resolved on
// their own and inside a file drop.
#include "DropFixture.h"
#include "TestDataObject.h"

#include "gui/win32/ResolveShortcut.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <string>

using namespace fwtest;

namespace {

// IPersistFile takes wide paths while these tests build ANSI ones. The length -1 makes the
// conversion copy the terminating zero too, which the returned string needs to find its end. The
// path and its zero have to fit in 2048 wide characters.
std::wstring wide(const std::string& s)
{
    wchar_t buffer[2048];
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, buffer, 2048);
    return buffer;
}

// CREATE_ALWAYS empties a file left over from an earlier run. The ASSERT leaves only this helper
// when it fails; the caller goes on, with the failure recorded.
void writeFile(const std::string& path, const std::string& content)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// COM has to be initialised on this thread before the call. Returns true only when the link object
// was created, took the target and was saved to disk.
bool makeShortcut(const std::string& linkPath, const std::string& targetPath)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    // The && chain stops at the first failure, so file is still null unless QueryInterface handed
    // out the interface. That is why its Release below is conditional while the link's is not.
    bool saved = SUCCEEDED(link->SetPath(targetPath.c_str())) &&
                 SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                 SUCCEEDED(file->Save(wide(linkPath).c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    return saved;
}

// What this system's own shell link says is the short form of the link's target.
std::string shortTargetOf(const std::string& linkPath)
{
    // The expected text is asked of the system at run time, because the short name of a file
    // depends on the volume it lies on and can't be written down in the test.
    IShellLinkA* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&link));
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    file->Load(wide(linkPath).c_str(), STGM_READ);
    char path[1024] = "";
    WIN32_FIND_DATAA data;
    link->GetPath(path, sizeof path, &data, SLGP_SHORTPATH);
    file->Release();
    link->Release();
    return path;
}

// Brings a short and a long spelling of the same file to one form so that they can be compared.
// The names are looked up on disk, so the file must exist.
std::string longForm(const std::string& path)
{
    char buffer[1024] = "";
    GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    return buffer;
}

// Gives each test its own folder with one target file, a genuine link to it, two renamed copies of
// that link and a file that is a link in name only.
class ShortcutTest : public DropTest {
protected:
    void SetUp() override
    {
        DropTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The spaces and the length keep this name out of the 8.3 pattern, so its short form can
        // differ from the long one. The process id keeps two runs at the same time apart.
        folder = std::string(temp) + "Flickwise Long Folder " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        targetPath = folder + "\\target file.wav";
        writeFile(targetPath, "RIFF");
        linkPath = folder + "\\sound.lnk";
        // When this fails, the test body is skipped but TearDown still runs and clears the folder.
        ASSERT_TRUE(makeShortcut(linkPath, targetPath));
        // Both copies hold the bytes of the good link, so any difference in how they are treated
        // comes from the name: LOUD.LNK checks the case of the extension, a.lnk.txt its position.
        CopyFileA(linkPath.c_str(), (folder + "\\LOUD.LNK").c_str(), FALSE);
        CopyFileA(linkPath.c_str(), (folder + "\\a.lnk.txt").c_str(), FALSE);
        writeFile(folder + "\\junk.lnk", "this is no shell link");
    }
    void TearDown() override
    {
        // The files go first because RemoveDirectoryA refuses a folder that still has something in
        // it.
        for (const char* name : {"\\sound.lnk", "\\LOUD.LNK", "\\a.lnk.txt", "\\junk.lnk", "\\target file.wav"})
            DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }

    std::string folder;
    std::string targetPath;
    std::string linkPath;
};

TEST_F(ShortcutTest, AShortcutResolvesToTheShortFormOfItsTarget)
{
    for (const std::string& link : {linkPath, folder + "\\LOUD.LNK"}) {
        char out[kDropNameSize] = "untouched";
        EXPECT_TRUE(resolveShortcut(link.c_str(), out)) << link;
        EXPECT_EQ(std::string(out), shortTargetOf(link)) << link;
        // A second check that doesn't lean on shortTargetOf: the result must lead back to the file
        // that SetUp wrote. Case is ignored, as file names here don't depend on it.
        EXPECT_STRCASEEQ(longForm(out).c_str(), longForm(targetPath).c_str()) << "it names the target";
    }
}

TEST_F(ShortcutTest, OtherNamesAndBrokenShortcutsLeaveTheBufferAlone)
{
    const std::string cases[] = {
        folder + "\\a.lnk.txt", // a real link, but ".lnk" is followed by more
        folder + "\\sound", // no dot at all
        folder + "\\dir.lnk\\file", // the last dot is in a folder name
        folder + "\\junk.lnk", // no shell link inside
        folder + "\\missing.lnk", // no file
        "C:\\" + std::string(2100, 'n') + ".lnk", // longer than the wide buffer
    };
    for (const std::string& path : cases) {
        // The marker text shows that a refused path leaves the buffer as it was, not merely empty.
        char out[kDropNameSize] = "untouched";
        EXPECT_FALSE(resolveShortcut(path.c_str(), out)) << path.substr(0, 80);
        EXPECT_STREQ(out, "untouched");
    }
    char out[8] = "x";
    EXPECT_FALSE(resolveShortcut(nullptr, out));
    EXPECT_FALSE(resolveShortcut(linkPath.c_str(), nullptr));
}

TEST_F(ShortcutTest, ADroppedShortcutArrivesAsItsTargetAndABrokenOneAsItsOwnPath)
{
    Data data;
    const std::string junk = folder + "\\junk.lnk";
    const std::string other = folder + "\\a.lnk.txt";
    // Three names go in and three must come out in the same order. A name that can't be resolved
    // keeps its place in the list and isn't dropped.
    data->offerFiles({linkPath, junk, other});
    drop(data.object);
    ASSERT_EQ(view->lastCount, 3);
    EXPECT_EQ(view->dropped[0], shortTargetOf(linkPath));
    EXPECT_EQ(view->dropped[1], junk);
    EXPECT_EQ(view->dropped[2], other);
}

} // namespace
