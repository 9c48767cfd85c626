/*
 * Judges a processed stereo export against a dry one, frame by frame, and returns a verdict with a
 * readable report. Every check goes through the same gate first, and a reason given there becomes
 * the report of a failed verdict. The effect check then runs the reference model over the dry
 * export from successive starts in the flip pattern and keeps the start that fits best. The other
 * checks compare with one fixed target, the dry samples or zeros. No state is kept between calls.
 */
#include "ArdourRender.h"

#include "fixtures/ReferenceModel.h"
#include "fixtures/render/ChannelDiff.h"

#include <cstdio>

namespace ardour_test {
namespace {

constexpr int kLongestPeriod = 82;
// The session's rate: an export at any other rate was resampled.
constexpr int kSessionRate = 48000;

// Each placeholder in fmt must take an int; arguments the format does not use are ignored. Text
// beyond 159 characters is cut off.
std::string line(const char* fmt, int a, int b = 0, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// Empty when the two exports can be compared; the reason otherwise.
std::string comparable(const Recording& dry, const Recording& wet)
{
    if (dry.channels != 2 || wet.channels != 2)
        return "the exports are not both stereo\n";
    if (dry.sampleRate != kSessionRate || wet.sampleRate != kSessionRate)
        return line("the exports run at %d and %d Hz, the session at %d Hz\n", dry.sampleRate, wet.sampleRate,
                    kSessionRate);
    if (dry.frames() == 0 || dry.frames() != wet.frames())
        return line("the dry export has %d frames, the other %d\n", dry.frames(), wet.frames());
    // One nonzero sample in either channel is enough. Without this test a pair of silent exports
    // would satisfy checkUnchanged and checkSilent while proving nothing.
    for (const auto& channel : dry.samples)
        for (float x : channel)
            if (x != 0.0f)
                return "";
    return "the dry export is silent: the session did not make the test signal\n";
}

ReferenceModel::Buffers modelOutput(const Recording& dry, const Settings& s, int firstFlip)
{
    // A fresh model for each start, so nothing carries over from the start tried before.
    ReferenceModel model;
    model.leap = s.leap;
    model.polarize = s.polarize;
    model.implode = s.implode;
    model.countdown = firstFlip;
    // Start 0 begins with the flip already pending; start 5, say, begins with a countdown of 5 and
    // nothing pending.
    model.pending = firstFlip == 0;
    ReferenceModel::Buffers out = dry.samples;
    model.processReplacing(dry.samples, out, 0, dry.frames());
    return out;
}

struct Candidate {
    int firstFlip = -1;
    // A negative count marks a candidate that was never tried, so checkEffect accepts its first
    // attempt whatever the count.
    int mismatches = -1;
    int changed = 0;
    std::string report;
};

Candidate tryFirstFlip(const Recording& dry, const Recording& wet, const Settings& s, int firstFlip)
{
    const ReferenceModel::Buffers expected = modelOutput(dry, s, firstFlip);
    Candidate c;
    c.firstFlip = firstFlip;
    c.mismatches = 0;
    for (size_t ch = 0; ch < 2; ++ch) {
        const ChannelDiff d = compareChannel(dry.samples[ch], expected[ch], wet.samples[ch]);
        c.mismatches += d.mismatches;
        c.changed += d.changedFromDry;
        c.report += line("channel %d: %d frames differ from the model, %d from dry", static_cast<int>(ch), d.mismatches,
                         d.changedFromDry);
        // The frame index is used only when there is a mismatch to point at. Nine significant
        // digits tell any two different floats apart, so even a last-bit difference shows in the
        // text.
        if (d.mismatches) {
            const auto f = static_cast<size_t>(d.firstFrame);
            char text[160];
            std::snprintf(text, sizeof text, "; first at frame %d: dry %.9g, model %.9g, export %.9g", d.firstFrame,
                          static_cast<double>(dry.samples[ch][f]), static_cast<double>(expected[ch][f]),
                          static_cast<double>(wet.samples[ch][f]));
            c.report += text;
        }
        c.report += "\n";
    }
    return c;
}

} // namespace

Verdict checkEffect(const Recording& dry, const Recording& wet, const Settings& settings)
{
    Verdict v;
    v.report = comparable(dry, wet);
    if (!v.report.empty())
        return v;
    Candidate best;
    for (int first = 0; first < kLongestPeriod; ++first) {
        Candidate c = tryFirstFlip(dry, wet, settings, first);
        // The strict comparison keeps the earliest start on a tie. With counts 40, 12, 12, 0 the
        // best moves to start 1, stays there at start 2, then moves to start 3, where the search
        // ends.
        if (best.mismatches < 0 || c.mismatches < best.mismatches)
            best = c;
        if (c.mismatches == 0)
            break;
    }
    v.report = line("first flipped frame %d of %d frames\n", best.firstFlip, wet.frames()) + best.report;
    if (best.changed == 0)
        v.report += "the export equals the dry one: the plug-in or its parameters did not reach the signal\n";
    // A perfect match is not enough: where the model leaves the signal as it was, an export that
    // bypassed the plug-in would match too.
    v.passed = best.mismatches == 0 && best.changed > 0;
    return v;
}

namespace {

// Every frame of the export equal to the target's, which the report calls
// what the failing frames are not.
Verdict checkEveryFrame(const Recording& dry, const Recording& wet, const ReferenceModel::Buffers& target,
                        const char* failing)
{
    Verdict v;
    v.report = comparable(dry, wet);
    if (!v.report.empty())
        return v;
    int mismatches = 0;
    for (size_t ch = 0; ch < 2; ++ch) {
        const ChannelDiff d = compareChannel(dry.samples[ch], target[ch], wet.samples[ch]);
        mismatches += d.mismatches;
        v.report += line("channel %d: %d of %d frames ", static_cast<int>(ch), d.mismatches, wet.frames()) + failing;
        v.report += d.mismatches ? line(", the first at frame %d\n", d.firstFrame) : "\n";
    }
    v.passed = mismatches == 0;
    return v;
}

} // namespace

Verdict checkUnchanged(const Recording& dry, const Recording& wet)
{
    return checkEveryFrame(dry, wet, dry.samples, "differ from dry");
}

Verdict checkSilent(const Recording& dry, const Recording& wet)
{
    // Sized from the processed export before the two are known to be comparable; the target is
    // read only after the gate has found equal lengths.
    const std::vector<float> silence(static_cast<size_t>(wet.frames()), 0.0f);
    return checkEveryFrame(dry, wet, {silence, silence}, "are not silent");
}

} // namespace ardour_test
