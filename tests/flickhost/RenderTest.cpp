// flickhost render through our DLLs, compared sample for sample with the
// reference model, and every way a render can be refused.
#include "HostRun.h"
#include "TempDir.h"
#include "WavBytes.h"

#include "fixtures/ReferenceModel.h"
#include "tools/flickhost/io/WavFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>

namespace {

// Picks how a row's samples are stored: PCM in two or three bytes under format tag 1, or 32-bit
// floats under tag 3.
enum class Sample { pcm16, pcm24, float32 };

// The same samples in two forms: the bytes go to flickhost as in.wav, the floats to the reference
// model. Both come out of one loop in makeInput, so a difference in the results cannot come from
// the input.
struct Input {
    std::vector<uint8_t> file;
    std::vector<std::vector<float>> channels; // what the file holds, as floats
};

// Random samples in the given format, and the floats they stand for (PCM over 2^15 or 2^23).
Input makeInput(Sample kind, int channels, int frames, uint32_t rate, uint32_t seed)
{
    // A fixed seed gives the same samples on each run, so a failure at some channel and frame can
    // be reproduced.
    std::mt19937 random(seed);
    Input input;
    input.channels.assign(static_cast<size_t>(channels), {});
    std::vector<int32_t> ints;
    std::vector<float> floats;
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            float value;
            if (kind == Sample::float32) {
                // Each 97th frame, starting with frame 0, is exact zero in all channels. The other
                // values reach past full scale, up to 1.2 either way, which the PCM formats cannot
                // hold.
                value = i % 97 == 0 ? 0.0f : std::uniform_real_distribution<float>(-1.2f, 1.2f)(random);
                floats.push_back(value);
            } else {
                const int32_t range = kind == Sample::pcm16 ? 32768 : 8388608;
                // The remainder lies in 0 to 2 * range - 1, so v covers the full signed range: for
                // 16 bits, 0 to 65535 less 32768 gives -32768 to 32767. The remainder is taken
                // unsigned and converted before the subtraction, so the result can go negative.
                const int32_t v = static_cast<int32_t>(random() % (2u * static_cast<uint32_t>(range))) - range;
                ints.push_back(v);
                // The division is exact: 24 bits fit a float's significand and the divisor is a
                // power of two. With 16 bits, -32768 becomes -1.0 and 16384 becomes 0.5. The test
                // can therefore ask for equal bits instead of a tolerance.
                value = static_cast<float>(v) / static_cast<float>(range);
            }
            // Here the samples are kept per channel, while ints and floats grow frame by frame
            // with the channels interleaved, the order a WAV data chunk needs.
            input.channels[static_cast<size_t>(ch)].push_back(value);
        }
    }
    WavFormat format;
    format.channels = static_cast<uint16_t>(channels);
    format.rate = rate;
    format.tag = kind == Sample::float32 ? 3 : 1;
    format.bits = kind == Sample::pcm16 ? 16 : kind == Sample::pcm24 ? 24 : 32;
    input.file = wavBytes(format, kind == Sample::float32 ? floatSamples(floats)
                                                          : pcmSamples(ints, kind == Sample::pcm16 ? 2 : 3));
    return input;
}

// A parameter as both sides see it. The model goes by index, while the command line uses name when
// it is set, so a row with a name must also carry the index that name belongs to.
struct Param {
    int index;
    float value;
    const char* name = nullptr; // given by name instead of index, as typed
};

// One render, described once for both sides: renderArguments turns it into a command line and
// modelOutput into calls of the model. pluginChannels must match the DLL, since it decides how
// many channels the output is expected to have. fileChannels shapes only in.wav and may be
// smaller.
struct RenderCase {
    const char* name;
    const char* dll;
    int pluginChannels;
    int fileChannels;
    Sample kind;
    int frames;
    uint32_t rate;
    int block;
    bool accumulate;
    std::vector<Param> params;
};

// A case per row, laid out by hand.
// clang-format off
const RenderCase kRenders[] = {
    {"Stereo16Bit", "flickwise_stereo.dll", 2, 2, Sample::pcm16, 5000, 44100, 512, false, {{0, 0.5f}, {1, 1.0f}}},
    {"Stereo24BitImplode", "flickwise_stereo.dll", 2, 2, Sample::pcm24, 3001, 48000, 64, false,
     {{0, 0.06f}, {1, 0.25f}, {2, 1.0f}}},
    {"StereoFloatAccumulate", "flickwise_stereo.dll", 2, 2, Sample::float32, 2000, 96000, 100, true, {{1, 0.75f}}},
    {"MonoFileFeedsBothStereoInputs", "flickwise_stereo.dll", 2, 1, Sample::pcm16, 1500, 44100, 333, false,
     {{0, 0.1f}, {1, 1.0f}}},
    {"MonoOneFrameBlocks", "flickwise_mono.dll", 1, 1, Sample::pcm16, 4097, 44100, 1, false, {{0, 1.0f}, {1, 1.0f}}},
    {"MonoFloatOneHugeBlock", "flickwise_mono.dll", 1, 1, Sample::float32, 1000, 22050, 100000, false,
     {{2, 0.75f}}},
    // The names as the plug-in reports them ("  leap  "), trimmed; the spaces around a typed name do not count.
    {"StereoParametersByName", "flickwise_stereo.dll", 2, 2, Sample::pcm16, 3000, 44100, 256, false,
     {{0, 0.3f, "leap"}, {1, 0.9f, " polarize "}, {2, 1.0f, "implode"}}},
    {"MonoNamesAndIndicesMixed", "flickwise_mono.dll", 1, 1, Sample::pcm24, 2000, 48000, 128, false,
     {{1, 1.0f, "polarize"}, {0, 0.2f}}},
};
// clang-format on

void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

// Reads in.wav from the folder and names out.wav there as the output, so the caller must write
// in.wav before it runs the command.
std::vector<std::string> renderArguments(const RenderCase& c, const TempDir& folder)
{
    std::vector<std::string> args = {"render",  distFile(c.dll),        folder.path("in.wav"), folder.path("out.wav"),
                                     "--block", std::to_string(c.block)};
    for (const Param& p : c.params) {
        char text[48];
        // Nine significant digits bring back the same float when parsed: 0.1f is typed as
        // 0.100000001. With fewer digits the plug-in could get a neighbouring value and drift from
        // the model, which takes p.value directly.
        std::snprintf(text, sizeof text, "=%.9g", static_cast<double>(p.value));
        // Both branches become a std::string, so + appends the text, as in "0=0.5" or
        // "leap=0.300000012". Spaces inside a name are passed on as they stand.
        args.insert(args.end(), {"--param", (p.name ? p.name : std::to_string(p.index)) + text});
    }
    if (c.accumulate)
        args.push_back("--accumulate");
    return args;
}

// Works out what out.wav must hold by running the model over the same samples in the same block
// sizes as the host is told to use.
std::vector<std::vector<float>> modelOutput(const RenderCase& c, const Input& input)
{
    ReferenceModel model;
    // An index other than 0 or 1 sets implode, so rows must keep to 0, 1 and 2. Parameters a row
    // leaves out keep the model's initial values, just as the command line does not mention them.
    for (const Param& p : c.params)
        (p.index == 0 ? model.leap : p.index == 1 ? model.polarize : model.implode) = p.value;
    ReferenceModel::Buffers in;
    // The remainder wraps round the file's channels. With a mono file and two inputs, 0 % 1 and 1
    // % 1 are both 0, so each input gets channel 0; with equal counts each input gets its own
    // channel.
    for (int ch = 0; ch < c.pluginChannels; ++ch)
        in.push_back(input.channels[static_cast<size_t>(ch) % input.channels.size()]);
    ReferenceModel::Buffers out(in.size(), std::vector<float>(static_cast<size_t>(c.frames), 0.0f));
    // One model runs through all the blocks, so its state carries over from block to block. The
    // last block takes what is left: 5000 frames in blocks of 512 make nine full blocks and one of
    // 392, and a block of 100000 over 1000 frames makes a single call with 1000.
    for (int start = 0; start < c.frames; start += c.block) {
        const int n = std::min(c.block, c.frames - start);
        if (c.accumulate)
            model.process(in, out, start, n);
        else
            model.processReplacing(in, out, start, n);
    }
    return out;
}

} // namespace

// Serves only the TEST_P below, which gtest lists under Cases/Render. The plain TEST(Render, ...)
// tests further down share the name but do not use this class.
class Render : public ::testing::TestWithParam<RenderCase> {};

// Renders a row through the real DLL, reads the result back with the host's own WAV reader and
// compares it with modelOutput for the same input.
TEST_P(Render, OutputEqualsTheReferenceModelSampleForSample)
{
    const RenderCase& c = GetParam();
    const TempDir folder;
    // The seed follows from the frame count, so a row keeps its data when rows are added or moved:
    // 5000 frames always use seed 5007.
    const Input input = makeInput(c.kind, c.fileChannels, c.frames, c.rate, 7u + static_cast<uint32_t>(c.frames));
    ASSERT_TRUE(folder.write("in.wav", input.file));
    const HostRun run = runFlickhost(renderArguments(c, folder));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // rfind with position 0 matches only at the start of the line, so the line may go on after the
    // frame count.
    EXPECT_EQ(run.lastLine().rfind("rendered " + std::to_string(c.frames) + " frames", 0), 0u) << run.output;

    AudioData output;
    std::string error;
    ASSERT_TRUE(WavFile::read(folder.path("out.wav"), output, error)) << error;
    EXPECT_EQ(output.sampleRate, static_cast<int>(c.rate));
    const std::vector<std::vector<float>> expected = modelOutput(c, input);
    // The channel count here and the length inside the loop are asserted before output is indexed,
    // since a short file would otherwise be read past its end.
    ASSERT_EQ(output.channels.size(), expected.size());
    for (size_t ch = 0; ch < expected.size(); ++ch) {
        ASSERT_EQ(output.channels[ch].size(), expected[ch].size());
        // Comparing bytes is stricter than ==, as it tells 0.0 from -0.0 and accepts a NaN only
        // with the same bits. The assertion ends the test at the first difference instead of
        // printing one message per sample.
        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_EQ(std::memcmp(&output.channels[ch][i], &expected[ch][i], sizeof(float)), 0)
                << "channel " << ch << " frame " << i << ": " << output.channels[ch][i] << " vs " << expected[ch][i];
    }
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"in.wav", "out.wav"})); // no temporary file left
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, Render, ::testing::ValuesIn(kRenders),
                         [](const auto& info) { return info.param.name; });

namespace {

// Swaps the last two characters of the dist folder's path, so a path ending in 64 gives the one
// ending in 32 and the reverse. This relies on the two builds lying side by side under names that
// differ only there.
std::string otherBitnessDll()
{
    std::string dist = FW_DIST_DIR;
    const bool is64 = dist.size() >= 2 && dist.compare(dist.size() - 2, 2, "64") == 0;
    return dist.substr(0, dist.size() - 2) + (is64 ? "32" : "64") + "/flickwise_stereo.dll";
}

} // namespace

// All cases share one folder and none may change which files it holds. A file left behind by one
// case therefore fails the later ones too, and the first failure is the one to look at.
TEST(Render, RefusesBadRequestsInOneLineAndWritesNothing)
{
    const TempDir folder;
    folder.write("stereo.wav", makeInput(Sample::pcm16, 2, 100, 44100, 1).file);
    // Starts like a WAV but ends after seven bytes, before the WAVE tag, so it is refused by its
    // header.
    folder.write("garbage.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    WavFormat eightBit;
    eightBit.bits = 8;
    folder.write("8bit.wav", wavBytes(eightBit, pcmSamples({1, 2, 3, 4}, 1)));
    folder.write("text.dll", {'n', 'o', 'p', 'e'});
    // Stands for the result of an earlier render. One case names it as the output and must fail
    // without touching it.
    folder.write("old.wav", {'o', 'l', 'd'});
    const std::string stereo = distFile("flickwise_stereo.dll");
    const std::string in = folder.path("stereo.wav");
    const std::string out = folder.path("out.wav");
    // The input under other names: a render must never write over what it reads.
    ASSERT_TRUE(CreateHardLinkA(folder.path("link.wav").c_str(), in.c_str(), nullptr));
    // Windows takes both separators, so this is the same file under a different text. Comparing
    // the two paths as strings would not notice that.
    std::string inWithSlashes = in;
    for (char& c : inWithSlashes)
        c = c == '\\' ? '/' : c;
    // The message needs to be only a part of the line. The exit codes are part of the contract: an
    // index past the plug-in's last, 3=0.5, ends with 1, while an unknown name, volume=0.5, ends
    // with 2.
    const struct {
        std::vector<std::string> args;
        unsigned long exitCode;
        std::string message;
    } cases[] = {
        {{stereo, folder.path("missing.wav"), out}, 1, "cannot open"},
        {{stereo, folder.path("garbage.wav"), out}, 1, "garbage.wav: malformed WAV: no RIFF WAVE header"},
        {{stereo, folder.path("8bit.wav"), out}, 1, "unsupported WAV: format 1 with 8 bits"},
        {{distFile("flickwise_mono.dll"), in, out}, 1, "the file has 2 channels but the plug-in takes 1 input"},
        {{distFile("flickwise_mono.dll"), in, folder.path("old.wav")}, 1, "takes 1 input"},
        {{folder.path("missing.dll"), in, out}, 1, "missing.dll: no such file"},
        {{testPlugin("noentry"), in, out}, 1, "exports neither VSTPluginMain nor main"},
        {{testPlugin("badmagic"), in, out}, 1, "not 'VstP'"},
        {{testPlugin("nullmain"), in, out}, 1, "returned null"},
        {{folder.path("text.dll"), in, out}, 1, "is not a Windows DLL"},
        {{stereo, in, out, "--param", "3=0.5"}, 1, "the plug-in has 3 parameters (0 to 2)"},
        {{stereo, in, out, "--param", "1=2"}, 2, "VST 2 parameter values lie between 0 and 1"},
        {{stereo, in, out, "--param", "leap"}, 2, "--param takes INDEX=VALUE"},
        {{stereo, in, out, "--param", "=0.5"}, 2, "--param takes INDEX=VALUE"},
        {{stereo, in, out, "--param", "99999999999=0.5"}, 2, "--param takes INDEX=VALUE"},
        {{stereo, in, out, "--param", "leap=2"}, 2, "VST 2 parameter values lie between 0 and 1"},
        {{stereo, in, out, "--param", "volume=0.5"},
         2,
         "--param volume=0.5: no parameter is named 'volume' (its parameters: leap, polarize, implode) (usage: "},
        {{stereo, in, out, "--param", "Leap=0.5"}, 2, "no parameter is named 'Leap'"},
        {{stereo, in, out, "--block", "0"}, 2, "--block takes a whole number"},
        {{stereo, in, out, "--block"}, 2, "--block needs a value"},
        {{stereo, in, out, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{stereo, in}, 2, "render takes PLUGIN.dll IN.wav OUT.wav"},
        {{stereo, in, folder.path("no-such-folder\\out.wav")}, 1, "cannot write"},
        {{stereo, in, in}, 2, "is the input"},
        {{stereo, in, folder.path(".\\STEREO.WAV")}, 2, "is the input"},
        {{stereo, in, inWithSlashes}, 2, "is the input"},
        {{stereo, in, folder.path("link.wav")}, 2, "is the input"},
        {{folder.path("text.dll"), in, folder.path("text.dll")}, 2, "is the input"},
        {{stereo, in, out, "--log", in}, 2, "--log " + in + " is the input"},
        {{stereo, in, out, "--log", folder.path("OUT.wav")}, 2, "is also where " + out + " goes"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = runFlickhost(args);
        const std::string what = c.args.back();
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.output;
        // This must hold before lines[0] is read, and it also checks that a refusal prints nothing
        // besides its one message.
        ASSERT_EQ(run.lines.size(), 1u) << what << "\n" << run.output;
        EXPECT_EQ(run.lines[0].rfind("flickhost: error: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The list is in the byte order files() sorts by, with the digit before the letters. It
        // must be updated whenever the setup above writes another file.
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"8bit.wav", "garbage.wav", "link.wav", "old.wav",
                                                            "stereo.wav", "text.dll"}))
            << what;
    }
    EXPECT_EQ(folder.read("old.wav"),
              (std::vector<unsigned char>{'o', 'l', 'd'})); // a failed render keeps the old file
}

TEST(Render, NamesTheRightBuildForADllOfTheOtherBitness)
{
    const std::string other = otherBitnessDll();
    // A tree with only one bitness built is normal, so the test is skipped there instead of
    // failing.
    if (GetFileAttributesA(other.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the other bitness is not built: " << other;
    const TempDir folder;
    folder.write("in.wav", makeInput(Sample::pcm16, 2, 10, 44100, 1).file);
    const HostRun run = runFlickhost({"render", other, folder.path("in.wav"), folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 1u);
    // Takes the test's own pointer size for the host's, so the two must be built with the same
    // bitness. In a 64-bit build the message must say "is a 32-bit DLL; this flickhost is 64-bit".
    const bool host64 = sizeof(void*) == 8;
    EXPECT_NE(run.output.find(std::string("is a ") + (host64 ? "32" : "64") + "-bit DLL; this flickhost is " +
                              (host64 ? "64" : "32") + "-bit"),
              std::string::npos)
        << run.output;
}

TEST(Render, LogRecordsTheCallbacksThatReportUserWork)
{
    const TempDir folder;
    folder.write("in.wav", makeInput(Sample::pcm16, 2, 600, 44100, 3).file);
    const struct {
        std::string plugin;
        bool log;
    } cases[] = {
        // The gesture variant reports begin, automate, end and idle when it is resumed.
        {testPlugin("gesture"), true},
        {distFile("flickwise_stereo.dll"), true},
        {distFile("flickwise_stereo.dll"), false},
    };
    // The whole log, compared exactly: one line per callback in the order they came, with the
    // parameter's index and, for automate, its value.
    const std::string gestureLog = "beginEdit 1\nautomate 1 0.25\nendEdit 1\nidle\n";
    for (const auto& c : cases) {
        std::vector<std::string> args = {"render", c.plugin, folder.path("in.wav"), folder.path("out.wav")};
        if (c.log)
            args.insert(args.end(), {"--log", folder.path("calls.log")});
        const HostRun run = runFlickhost(args);
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        const bool gesture = c.plugin.find("gesture") != std::string::npos;
        if (c.log) {
            const std::vector<unsigned char> log = folder.read("calls.log");
            EXPECT_EQ(std::string(log.begin(), log.end()), gesture ? gestureLog : "") << c.plugin;
            // The folder is shared by the rows, and the row without --log expects only in.wav and
            // out.wav, so the log of the row before must go first.
            DeleteFileA(folder.path("calls.log").c_str());
        } else {
            EXPECT_EQ(folder.files(), (std::vector<std::string>{"in.wav", "out.wav"}));
        }
    }
}
