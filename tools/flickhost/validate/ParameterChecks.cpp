// param-fuzz, param-roundtrip: parameters keep what the host sets, their texts
// stay within the VST length (8 characters and the terminator), and the values
// and texts survive being restored into a fresh instance.
#include "Check.h"
#include "CheckSubject.h"
#include "CrashGuard.h"
#include "tools/flickhost/probes/GuardedBuffer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr size_t kParameterTextLimit = kVstMaxParamStrLen + 1; // and the terminator

// The 16 fixed edge values come first and the random ones follow, so the edge cases are tried
// however small randomCount is. The same generator state gives the same list, which makes a
// failure repeatable.
std::vector<float> fuzzValues(std::mt19937& random, int randomCount)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-40f lies below the smallest normal float and is therefore a denormal; 1.0000001f is the
    // first float above 1, the smallest step out of the range.
    std::vector<float> values = {0.0f,      1.0f,   0.5f,   -0.0f,   std::numeric_limits<float>::quiet_NaN(),
                                 inf,       -inf,   -1.0f,  -0.5f,   2.0f,
                                 1e30f,     -1e30f, 1e-40f, FLT_MAX, -FLT_MAX,
                                 1.0000001f};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> wide(-1000.0f, 1000.0f);
    // Every fourth draw is a wide one: of 50 draws, 12 (i = 3, 7, up to 47) come from -1000 to
    // 1000 and the other 38 from 0 to 1.
    for (int i = 0; i < randomCount; ++i)
        values.push_back(i % 4 == 3 ? wide(random) : unit(random));
    return values;
}

// NaN is unequal even to itself, so without the isnan pair a plug-in that hands back the NaN it
// was given would fail. The plain comparison also takes -0.0 and 0.0 as the same value.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Within 0 to 1 a parameter gives back exactly what was set. Outside, where the
// host broke the convention, it may also give a value within 0 to 1 instead.
bool keeps(float set, float got)
{
    if (set >= 0.0f && set <= 1.0f)
        return sameFloat(set, got);
    // NaN fails both comparisons above and ends up here as well. For a set value of 2.0, getting
    // 2.0 or 1.0 passes and 1.5 fails.
    return sameFloat(set, got) || (got >= 0.0f && got <= 1.0f);
}

std::string describe(float value)
{
    char text[48];
    // Nine significant digits tell any two floats apart: 1.0000001f prints as 1.00000012 and not
    // as 1, so a report never shows two different values as equal.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

constexpr struct {
    VstInt32 opcode;
    const char* name;
} kParameterTexts[] = {{effGetParamName, "name"}, {effGetParamLabel, "label"}, {effGetParamDisplay, "value text"}};

// Asks for the three texts in turn and stops at the first fault, which is returned with the kind
// of text in front. An empty result means that all three held.
std::string textFaults(const PluginInstance& plugin, VstInt32 index, GuardedBuffer& buffer)
{
    for (const auto& kind : kParameterTexts) {
        // Refilled before each request, so that what the previous text left behind can't pass for
        // output of this one.
        buffer.fill(0xA5);
        plugin.dispatch(kind.opcode, index, 0, buffer.data());
        const std::string fault = buffer.textFault(kParameterTextLimit);
        if (!fault.empty())
            return std::string(kind.name) + " " + fault;
    }
    return "";
}

// Sets each parameter once, in index order, to a value between 0 and 1, where keeps() would demand
// the exact value back.
void setRandomValues(const PluginInstance& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (VstInt32 i = 0; i < plugin.effect()->numParams; ++i)
        plugin.setParameter(i, unit(random));
}

// The first line in which two states differ.
std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t start = 0;
    while (true) {
        const size_t endA = a.find('\n', start), endB = b.find('\n', start);
        // On the last line find gives npos, and the count then reaches past the end; substr cuts
        // it to what is left.
        const std::string lineA = a.substr(start, endA - start), lineB = b.substr(start, endB - start);
        if (lineA != lineB)
            return "'" + lineA + "' came back as '" + lineB + "'";
        if (endA == std::string::npos || endB == std::string::npos)
            return "";
        // Both lines began at the same offset and are equal, so they end at the same place and one
        // start serves both texts. With "x=1\ny=2" and "x=1\ny=3" the first pass moves start to 4
        // and the second reports y.
        start = endA + 1;
    }
}

} // namespace

// One instance takes all values for all parameters, so each value is set on top of the state the
// one before it left. The first value not kept, or the first bad text, ends the check.
CheckOutcome checkParameterFuzz(const CheckContext& context)
{
    std::mt19937 random(context.seedFor("param-fuzz"));
    CheckSubject subject(context.plugin);
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    const VstInt32 count = plugin->effect()->numParams;
    const std::vector<float> values = fuzzValues(random, context.rounds(50));
    GuardedBuffer buffer(4096);
    for (VstInt32 i = 0; i < count; ++i) {
        for (float value : values) {
            CrashGuard::setContext("parameter %ld set to %s", static_cast<long>(i), describe(value).c_str());
            plugin->setParameter(i, value);
            const float got = plugin->getParameter(i);
            if (!keeps(value, got))
                return CheckOutcome::fail("parameter " + std::to_string(i) + ": set " + describe(value) +
                                          ", getParameter gave " + describe(got));
            // The texts are read while the odd value is still set, since formatting NaN or FLT_MAX
            // is what may overrun the 8 characters.
            const std::string fault = textFaults(*plugin, i, buffer);
            if (!fault.empty())
                return CheckOutcome::fail("parameter " + std::to_string(i) + " at " + describe(value) + ": " + fault);
        }
    }
    // Indices past the end must be harmless too.
    for (VstInt32 index : {count, count + 1, -1, 1 << 20}) {
        CrashGuard::setContext("setParameter and getParameter with index %ld", static_cast<long>(index));
        // Nothing is compared here: the calls only have to return.
        plugin->setParameter(index, 0.5f);
        plugin->getParameter(index);
    }
    return CheckOutcome::pass(std::to_string(count) + " parameters x " + std::to_string(values.size()) +
                              " values (0, 1, NaN, infinities, negatives, huge, random): kept, texts within 8 "
                              "characters");
}

CheckOutcome checkParameterRoundTrip(const CheckContext& context)
{
    std::mt19937 random(context.seedFor("param-roundtrip"));
    CheckSubject subject(context.plugin);
    const int rounds = context.rounds(10);
    for (int round = 1; round <= rounds; ++round) {
        CrashGuard::setContext("round trip %d: setting random values", round);
        std::unique_ptr<PluginInstance> original = subject.instance();
        // Two passes, so that a text that lags one change behind shows.
        setRandomValues(*original, random);
        setRandomValues(*original, random);
        char name[kVstMaxProgNameLen + 1];
        // At most 14 characters, as in "flickhost 9999".
        std::snprintf(name, sizeof name, "flickhost %u", static_cast<unsigned>(random() % 10000));
        original->dispatch(effSetProgramName, 0, 0, name);
        // The reference for both ways back, the single values and the bank chunk. It is taken
        // after the name is set, so that the name is in place by then.
        const std::string saved = CheckSubject::parameterState(*original);
        std::vector<float> values;
        // The floats are carried over as getParameter gives them and not by way of text, so no
        // rounding comes between the two instances.
        for (VstInt32 i = 0; i < original->effect()->numParams; ++i)
            values.push_back(original->getParameter(i));
        const std::string programName = original->text(effGetProgramName);

        CrashGuard::setContext("round trip %d: restoring into a fresh instance", round);
        std::unique_ptr<PluginInstance> restored = subject.instance();
        for (size_t i = 0; i < values.size(); ++i)
            restored->setParameter(static_cast<VstInt32>(i), values[i]);
        // The zeros matter: strncpy adds no terminator when the name fills the whole limit.
        char restoredName[64] = {};
        std::strncpy(restoredName, programName.c_str(), kVstMaxProgNameLen);
        restored->dispatch(effSetProgramName, 0, 0, restoredName);
        const std::string change = firstDifference(saved, CheckSubject::parameterState(*restored));
        if (!change.empty())
            return CheckOutcome::fail("round " + std::to_string(round) + ": " + change);

        if (original->effect()->flags & effFlagsProgramChunks) {
            CrashGuard::setContext("round trip %d: bank chunk into a fresh instance", round);
            void* data = nullptr;
            // Index 0 asks for the whole bank, and the plug-in stores the address of its data in
            // the pointer passed as ptr.
            const VstIntPtr size = original->dispatch(effGetChunk, 0, 0, &data);
            if (size > 0 && data) {
                // The data stays the plug-in's own memory, so the bytes are copied before another
                // instance is created and given them.
                const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
                std::unique_ptr<PluginInstance> fromChunk = subject.instance();
                fromChunk->dispatch(effSetChunk, 0, size, const_cast<char*>(chunk.data()));
                const std::string chunkChange = firstDifference(saved, CheckSubject::parameterState(*fromChunk));
                if (!chunkChange.empty())
                    return CheckOutcome::fail("round " + std::to_string(round) +
                                              ", through the bank chunk: " + chunkChange);
            }
        }
    }
    return CheckOutcome::pass(std::to_string(rounds) + " rounds of random values and a program name restored "
                                                       "into fresh instances: values and texts identical");
}
