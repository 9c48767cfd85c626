// What the effect tells a host about itself: the record, the texts, the pins and
// the capability answers of each build.
#include "EffectFixture.h"

#include "effect/LeapLength.h"
#include "effect/ParameterText.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// What text() is expected to return when an opcode leaves its buffer alone. Comparing the full 299
// characters, not just a prefix, also catches a single stray byte or an early terminator.
const std::string kUntouched(299, '#');
}

TEST_F(EffectTest, RecordCarriesTheBuildsFields)
{
    // Values taken from kExpected differ between builds; the literals here must hold in every
    // build.
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numInputs, kExpected.channels);
    EXPECT_EQ(effect->numOutputs, kExpected.channels);
    EXPECT_EQ(effect->uniqueID, kExpected.uniqueID);
    EXPECT_EQ(effect->flags, kExpected.flags);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->object, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    // No double-precision entry is offered, so the pointer has to be null rather than left unset:
    // a host may test it before choosing which process call to use.
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
}

TEST_F(EffectTest, MainAsksTheHostVersionWithNullEffect)
{
    const auto calls = RecordingHost::calls();
    // Asserted rather than expected, because calls[0] on an empty list would be undefined
    // behaviour.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    // The version is asked before any record exists, so there is no effect pointer to hand over
    // yet.
    EXPECT_EQ(calls[0].effect, nullptr);
}

// Uses plain TEST because no effect may come into being here. A host answering version 0 and a
// null callback must both yield a null record, so the callback has to be checked before it is
// called.
TEST(EntryPoint, AncientOrMissingHostGetsNothing)
{
    RecordingHost::reset(0);
    EXPECT_EQ(VSTPluginMain(RecordingHost::callback), nullptr);
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
}

TEST_F(EffectTest, ParameterDefaultsAndStorage)
{
    EXPECT_EQ(get(0), 0.0f);
    EXPECT_EQ(get(1), 0.5f);
    EXPECT_EQ(get(2), 0.0f);
    // Stored unclamped, exactly as delivered; any other index reads leap.
    set(0, 1.7f);
    set(1, -3.0f);
    set(7, 0.25f);
    // The write to index 7 must be dropped, not redirected: leap still holds 1.7, and reading
    // index 7 gives that 1.7 and not the 0.25 just sent.
    EXPECT_EQ(get(0), 1.7f);
    EXPECT_EQ(get(1), -3.0f);
    EXPECT_EQ(get(7), 1.7f);
    EXPECT_EQ(get(-1), 1.7f);
    set(2, std::numeric_limits<float>::quiet_NaN());
    // NaN never compares equal to itself, so EXPECT_EQ could not check this one.
    EXPECT_TRUE(std::isnan(get(2)));
}

TEST_F(EffectTest, ParameterNamesAreExact)
{
    // The padding is part of the name and is compared too; with it the text is exactly 8
    // characters, the most that the limit test below accepts.
    EXPECT_EQ(text(effGetParamName, 0), "  leap  ");
    EXPECT_EQ(text(effGetParamName, 1), "polarize");
    EXPECT_EQ(text(effGetParamName, 2), "implode");
    for (VstInt32 index : {3, -1, 1000})
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            EXPECT_EQ(text(opcode, index), kUntouched) << "opcode " << opcode << " index " << index;
}

// One leap value with the three texts it must produce. The host label pads the singular to "sample
// " so that it is as long as "samples"; the editor text joins number and unit without padding.
struct LeapCase {
    float value;
    const char* display;
    const char* label;
    const char* editorText;
};

TEST_F(EffectTest, LeapTextsFollowTheLeapLength)
{
    // The rows fit 1 plus the whole part of 80 * value^1.5: 0.5 gives 28.28, cut to 28, hence 29.
    // The float just below 1 gives 80 while 1 gives 81, so rounding to nearest would fail here.
    // The 2.0 row shows that values above 1 are not clamped.
    const LeapCase cases[] = {
        {0.0f, "1", "sample ", "1 sample"},      {0.05f, "1", "sample ", "1 sample"},
        {0.06f, "2", "samples", "2 samples"},    {0.1f, "3", "samples", "3 samples"},
        {0.5f, "29", "samples", "29 samples"},   {0.9f, "69", "samples", "69 samples"},
        {1.0f, "81", "samples", "81 samples"},   {std::nextafter(1.0f, 0.0f), "80", "samples", "80 samples"},
        {2.0f, "227", "samples", "227 samples"}, {0.09f, "3", "samples", "3 samples"},
    };
    for (const LeapCase& c : cases) {
        set(0, c.value);
        EXPECT_EQ(text(effGetParamDisplay, 0), c.display) << c.value;
        EXPECT_EQ(text(effGetParamLabel, 0), c.label) << c.value;
        char editor[256] = {};
        leapToText(c.value, editor);
        EXPECT_STREQ(editor, c.editorText) << c.value;
    }
}

struct PolarizeCase {
    float value;
    const char* display;
    const char* editorText;
};

TEST_F(EffectTest, PolarizeTextsTruncateNotRound)
{
    // The display rounds to three decimals, while the editor text multiplies by 1000 and drops the
    // fraction. As a float, 0.7 is about 0.69999999, so the product is just under 700 and reads
    // 699. That needs a product wider than float: in single precision it would round to 700 and
    // the text would change. The same holds for 0.9 and 899.
    const PolarizeCase cases[] = {
        {0.0f, "0.000", "0 %"},   {0.5f, "0.500", "500 %"}, {1.0f, "1.000", "1000 %"},
        {0.7f, "0.700", "699 %"}, {0.9f, "0.900", "899 %"}, {0.25f, "0.250", "250 %"},
    };
    for (const PolarizeCase& c : cases) {
        set(1, c.value);
        EXPECT_EQ(text(effGetParamDisplay, 1), c.display) << c.value;
        EXPECT_EQ(text(effGetParamLabel, 1), "amount");
        char editor[256] = {};
        polarizeToText(c.value, editor);
        EXPECT_STREQ(editor, c.editorText) << c.value;
    }
}

TEST_F(EffectTest, ImplodeTextIsOnlyAboveOneHalf)
{
    // The threshold is strict: 0.5 itself reads "no", and the very next float above it reads
    // "yes".
    const std::pair<float, const char*> cases[] = {
        {0.0f, "no"}, {0.5f, "no"}, {std::nextafter(0.5f, 1.0f), "yes"}, {1.0f, "yes"}, {0.7f, "yes"}};
    for (const auto& c : cases) {
        set(2, c.first);
        EXPECT_EQ(text(effGetParamDisplay, 2), c.second) << c.first;
    }
    // The label is six spaces, not an empty string.
    EXPECT_EQ(text(effGetParamLabel, 2), "      ");
}

TEST_F(EffectTest, NoParameterTextOutgrowsTheHostLimit)
{
    // Printed plainly with three decimals, -123456.789 takes 11 characters and 1e30 takes 35, so
    // these values need shortening or cutting. Infinities and NaN cover the non-numeric texts.
    const float extremes[] = {1e30f,
                              -1e30f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -123456.789f,
                              std::numeric_limits<float>::max()};
    for (float value : extremes)
        for (VstInt32 index = 0; index < 3; ++index) {
            set(index, value);
            for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
                char buffer[32];
                // The fill holds no terminator, so strlen below depends on the opcode writing its
                // own. Stale zeros would hide a missing one.
                std::memset(buffer, '#', sizeof buffer);
                dispatch(opcode, index, 0, buffer);
                EXPECT_LE(std::strlen(buffer), 8u) << "opcode " << opcode << " value " << value;
            }
        }
}

TEST(LeapLength, BadValuesGiveAtLeastOneFrame)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -0.5f,
                            -0.0f,
                            1e10f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (float value : values)
        EXPECT_GE(leapLength(value), 1) << value;
    EXPECT_EQ(leapLength(-0.0f), 1);
    // Converting a float beyond the int32 range is undefined in C++, so a large value has to
    // saturate before the conversion instead of wrapping to a negative length.
    EXPECT_EQ(leapLength(1e10f), std::numeric_limits<int32_t>::max());
}

TEST(EditorTexts, ExtremeValuesStayShortAndDefined)
{
    char text[256];
    // NaN has no defined integer conversion either; it must come out as zero, and 1e30 must stop
    // at the largest int32.
    polarizeToText(std::numeric_limits<float>::quiet_NaN(), text);
    EXPECT_STREQ(text, "0 %");
    polarizeToText(1e30f, text);
    EXPECT_STREQ(text, "2147483647 %");
    leapToText(-1.0f, text);
    EXPECT_STREQ(text, "1 sample");
}

TEST_F(EffectTest, ProgramNameRoundTripsAndIsBounded)
{
    EXPECT_EQ(text(effGetProgramName), "vevuzu");
    char abc[] = "abc";
    dispatch(effSetProgramName, 0, 0, abc);
    EXPECT_EQ(text(effGetProgramName), "abc");
    // A name beyond 31 characters is cut; the host's 25-byte buffer is never overrun.
    std::string longName(200, 'x');
    // Two limits apply in turn: 200 characters are stored as 31, and reading back returns 24 plus
    // the terminator, which fills the 25 bytes.
    dispatch(effSetProgramName, 0, 0, longName.data());
    EXPECT_EQ(text(effGetProgramName), std::string(24, 'x'));
    // A null name is ignored and the stored one stays.
    dispatch(effSetProgramName, 0, 0, nullptr);
    EXPECT_EQ(text(effGetProgramName), std::string(24, 'x'));
    EXPECT_EQ(dispatch(effGetProgram), 0);
    // Selecting program 5 has no effect, as program 0 is the only one.
    dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(dispatch(effGetProgram), 0);
}

// Hosts list programs by index without switching to them; the one program is
// program 0, under any category.
TEST_F(EffectTest, ProgramZeroIsListedByItsName)
{
    struct Case {
        VstInt32 index;
        VstIntPtr category;
        VstIntPtr answer;
        const char* text;
    };
    // "####" is the buffer's initial content, so those rows also demand that a refused index
    // writes nothing. Index 1 is the first one past the end.
    const Case cases[] = {
        {0, -1, 1, "vevuzu"}, {0, 0, 1, "vevuzu"}, {1, -1, 0, "####"}, {-1, -1, 0, "####"}, {31, 0, 0, "####"},
    };
    for (const Case& c : cases) {
        char buffer[32] = "####";
        EXPECT_EQ(dispatch(effGetProgramNameIndexed, c.index, c.category, buffer), c.answer) << c.index;
        EXPECT_STREQ(buffer, c.text) << c.index;
    }
    // A valid index with nowhere to write still answers 0.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, -1, nullptr), 0);
    char abc[] = "abc";
    dispatch(effSetProgramName, 0, 0, abc);
    char buffer[32] = {};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, -1, buffer), 1);
    EXPECT_STREQ(buffer, "abc") << "the listed name is the current program's";
}

TEST_F(EffectTest, NamesAndVersions)
{
    EXPECT_EQ(text(effGetEffectName), kExpected.effectName);
    EXPECT_EQ(text(effGetVendorString), "Grimbolt");
    EXPECT_EQ(text(effGetProductString), "Super Grimbolt bipolar VST plugin pack");
    EXPECT_EQ(text(effGetErrorText), "We're not gonna to make it.");
    char buffer[300];
    for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString, effGetErrorText})
        EXPECT_EQ(dispatch(opcode, 0, 0, buffer), 1);
    EXPECT_EQ(dispatch(effGetVendorVersion), 1010);
    EXPECT_EQ(dispatch(effGetVstVersion), 2200);
    EXPECT_EQ(dispatch(effGetPlugCategory), 0);
    EXPECT_EQ(dispatch(effGetTailSize), 0);
    EXPECT_EQ(dispatch(effCanBeAutomated, 0), 1);
    // The index is not checked against the three parameters: 99 gets the same yes.
    EXPECT_EQ(dispatch(effCanBeAutomated, 99), 1);
    void* chunk = nullptr;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &chunk), 0);
}

TEST_F(EffectTest, CapabilityAnswersOfTheBuild)
{
    // The answers are 1 for yes and -1 for no. Matching is exact, so a different capital, a
    // trailing space or an empty string all get -1. Only the two stereo entries depend on the
    // build.
    const std::pair<const char*, VstIntPtr> cases[] = {
        {"plugAsChannelInsert", 1},
        {"plugAsSend", 1},
        {"mixDryWet", 1},
        {"1in1out", 1},
        {"1in2out", kExpected.stereoCanDos ? 1 : -1},
        {"2in2out", kExpected.stereoCanDos ? 1 : -1},
        {"PlugAsSend", -1},
        {"", -1},
        {"receiveVstEvents", -1},
        {"2in2out ", -1},
    };
    for (const auto& c : cases) {
        // Copied into a string because dispatch needs a mutable pointer, which a literal cannot
        // give.
        std::string capability = c.first;
        EXPECT_EQ(dispatch(effCanDo, 0, 0, capability.data()), c.second) << '"' << c.first << '"';
    }
    EXPECT_EQ(dispatch(effCanDo, 0, 0, nullptr), -1);
}

TEST_F(EffectTest, PinsOfTheBuild)
{
    for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
        const std::string kind = opcode == effGetInputProperties ? "input" : "output";
        const std::string shortKind = opcode == effGetInputProperties ? "in" : "out";
        for (VstInt32 index = -1; index <= 2; ++index) {
            VstPinProperties pin;
            // The pattern makes any field the effect did not write read as 0x5A5A5A5A, which the
            // checks below rely on.
            std::memset(&pin, 0x5A, sizeof pin);
            // Indices run from -1 to 2 so that both ends are crossed: with one channel only 0 is
            // valid, with two channels 0 and 1.
            const bool valid = index >= 0 && index < kExpected.channels;
            EXPECT_EQ(dispatch(opcode, index, 0, &pin), valid ? 1 : 0) << kind << index;
            if (valid) {
                // Labels count from one: input pin 0 is "Flickwise input 1", in short "in 1".
                EXPECT_STREQ(pin.label, ("Flickwise " + kind + " " + std::to_string(index + 1)).c_str());
                EXPECT_STREQ(pin.shortLabel, (shortKind + " " + std::to_string(index + 1)).c_str());
                EXPECT_EQ(pin.flags, kExpected.pinFlags);
                EXPECT_EQ(pin.arrangementType, 0x5A5A5A5A) << "left as the host passed it";
            } else {
                EXPECT_EQ(pin.flags, 0x5A5A5A5A) << "nothing written";
            }
        }
    }
}

TEST_F(EffectTest, EditorRequestsWithoutEditorAnswerZero)
{
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 0);
}

TEST_F(EffectTest, EveryOpcodeIsSafeWithNullAndWithABuffer)
{
    // Setting a chunk or a program name from a buffer of '#'s is legitimate; the
    // point is that no opcode crashes or writes beyond what the limits allow.
    for (VstInt32 opcode = -5; opcode < 300; ++opcode) {
        // Closing deletes the effect, so every later dispatch in this loop would use freed memory.
        // The lifetime test covers it on its own.
        if (opcode == effClose)
            continue;
        dispatch(opcode, 0, 0, nullptr, 0.0f);
        std::vector<char> buffer(1024, 0);
        // A copy of the zeroed buffer to compare with. Only non-zero bytes show up as written, so
        // a terminator alone is not counted.
        std::vector<char> guard(buffer);
        dispatch(opcode, 0, 0, buffer.data(), 0.0f);
        size_t written = 0;
        for (size_t i = 0; i < buffer.size(); ++i)
            if (buffer[i] != guard[i])
                written = i + 1;
        // The count is one past the last changed byte: a change at offset 256 still passes, one at
        // 257 fails.
        EXPECT_LE(written, 257u) << "opcode " << opcode;
    }
    for (VstInt32 opcode : {100, 1000, -1, 0x7fffffff})
        EXPECT_EQ(dispatch(opcode), 0);
}

// Creates its own effect instead of using the fixture, because the record must not be touched
// again once effClose has answered.
TEST(EffectLifetime, CloseDeletesAndAnswersOne)
{
    RecordingHost::reset();
    AEffect* effect = VSTPluginMain(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}
