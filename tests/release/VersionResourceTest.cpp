// The version resource of every shipped binary, as Windows' file properties
// (and hosts that show them) read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expectations that differ between the binaries; the texts and numbers they share stand in the
// tests.
struct Binary {
    const char* file;
    const char* description;
    DWORD fileType;
};

const Binary kBinaries[] = {
    {"flickwise_stereo.dll", "Flickwise stereo VST 2 effect", VFT_DLL},
    {"flickwise_mono.dll", "Flickwise mono VST 2 effect", VFT_DLL},
    {"flickhost.exe", "flickhost, a command-line VST 2 host", VFT_APP},
};

// GoogleTest finds this by argument-dependent lookup and prints the file name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Binary& binary, std::ostream* out) { *out << binary.file; }

// Reads the whole version resource of one binary into memory; the tests then query that block.
class VersionResource : public ::testing::TestWithParam<Binary> {
protected:
    void SetUp() override
    {
        const std::string path = std::string(FW_DIST_DIR) + "/" + GetParam().file;
        DWORD handle = 0;
        // A size of 0 is how the call reports failure. The handle is a required output that has no
        // further use.
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << path << " has no version resource (error " << GetLastError() << ")";
        data.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data())) << path;
    }

    // A text of the US English, Unicode block; "" and a failure when it is missing.
    std::string text(const char* name)
    {
        // The block name is the language and the code page in hexadecimal: 0409, then 04B0, which
        // is 1200. The translation test below checks the same pair as numbers.
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) {
            ADD_FAILURE() << name << " is missing";
            return "";
        }
        // Stops at the terminator or at length, whichever comes first, so a terminator counted in
        // length does not end up in the string.
        return std::string(value, strnlen(value, length));
    }

    // VerQueryValueA hands out pointers into this buffer, so it must not be resized while a test
    // still uses one.
    std::vector<char> data;
};

TEST_P(VersionResource, NamesTheCompanyProductVersionCopyrightAndFile)
{
    const Binary& binary = GetParam();
    const struct {
        const char* name;
        std::string expected;
    } texts[] = {
        {"CompanyName", "Grimbolt"},
        {"ProductName", "Flickwise"},
        {"FileDescription", binary.description},
        {"FileVersion", "1.0.1"},
        {"ProductVersion", "1.0.1"},
        {"LegalCopyright", "Copyright (c) 2026 Grimbolt. MIT licence."},
        {"OriginalFilename", binary.file},
    };
    // Expectations, not assertions, so one wrong text does not hide the others.
    for (const auto& entry : texts)
        EXPECT_EQ(text(entry.name), entry.expected) << entry.name;
}

TEST_P(VersionResource, FixedPartCarriesTheSameVersionAndTheFileType)
{
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The lone backslash asks for the root block, which holds the fixed numeric part.
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // 1.0.1.0: major and minor in the high word pair, micro and 0 in the low one.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    // Micro 1 in the upper 16 bits and 0 in the lower ones gives 0x00010000, the same number as
    // major 1 and minor 0 above.
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileType, GetParam().fileType);
    // The mask tells which flag bits are valid, so the others are left out of the check.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "a release is no debug or pre-release build";
}

// The translation table is what Explorer reads to find the block of texts.
TEST_P(VersionResource, TranslationPointsAtTheUsEnglishUnicodeBlock)
{
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Four bytes are one pair of 16-bit words, language and code page; a second translation would
    // fail here.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

// Cuts the name at the first dot, flickhost.exe to flickhost, as GoogleTest allows no dots in test
// names.
INSTANTIATE_TEST_SUITE_P(Shipped, VersionResource, ::testing::ValuesIn(kBinaries), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

} // namespace
