/*
 * Judges a wet render by running the reference model on the dry one and comparing the two channels
 * with the result. checkRender first rejects input that would make the comparison meaningless,
 * such as differing lengths or silence. It then takes the model's output from expectedOutput and
 * adds one report line per channel. parseProjectValue stands apart: it supplies the parameter
 * values that go into EffectSettings.
 */
#include "RenderCheck.h"

#include "fixtures/ReferenceModel.h"
#include "fixtures/render/ChannelDiff.h"

#include <cstdio>
#include <cstdlib>

namespace lmms_test {
namespace {

// Arguments are doubles, so counts must be printed with %.0f; a %d here would not match its
// argument.
std::string format(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

// Settings left unset keep the model's own defaults.
ReferenceModel::Buffers expectedOutput(const WavFile& dry, const EffectSettings& s)
{
    ReferenceModel model;
    model.leap = s.leap.value_or(model.leap);
    model.polarize = s.polarize.value_or(model.polarize);
    model.implode = s.implode.value_or(model.implode);
    // The mono build sees the left channel only; the right one passes dry.
    ReferenceModel::Buffers in(dry.samples.begin(), dry.samples.begin() + (s.stereo ? 2 : 1));
    ReferenceModel::Buffers out = in;
    model.processReplacing(in, out, 0, dry.frames());
    // Restores the second row in the mono case, so that checkRender can index both channels.
    if (!s.stereo)
        out.push_back(dry.samples[1]);
    return out;
}

} // namespace

float parseProjectValue(const std::string& text)
{
    // LMMS reads the text as a double and narrows it, as Qt's toFloat does;
    // its bridge then sends the float to the plug-in as "%f" text, which keeps
    // six decimals: 0.123456789 arrives as 0.123457.
    const float parsed = static_cast<float>(std::strtod(text.c_str(), nullptr));
    // The longest finite float takes 47 characters here: a sign, 39 digits, the point and six
    // decimals.
    char sent[64];
    // Values too small for six decimals vanish: 0.0000004 is sent as 0.000000 and comes back as 0.
    std::snprintf(sent, sizeof sent, "%f", static_cast<double>(parsed));
    return static_cast<float>(std::strtod(sent, nullptr));
}

Verdict checkRender(const WavFile& dry, const WavFile& wet, const EffectSettings& settings)
{
    // passed starts false, so the early returns below need to set just the report.
    Verdict v;
    if (dry.channels != 2 || wet.channels != 2 || dry.sampleRate != wet.sampleRate) {
        v.report = "renders are not both stereo at one rate";
        return v;
    }
    if (dry.frames() != wet.frames() || dry.frames() == 0) {
        v.report = format("dry render has %.0f frames, the effect's %.0f", dry.frames(), wet.frames());
        return v;
    }
    bool sound = false;
    // Negative zero compares equal to zero and therefore counts as silence.
    for (const auto& channel : dry.samples)
        for (float x : channel)
            sound = sound || x != 0.0f;
    if (!sound) {
        v.report = "the dry render is silent: LMMS did not play the test signal\n";
        return v;
    }
    const ReferenceModel::Buffers expected = expectedOutput(dry, settings);
    bool allMatch = true;
    int changed = 0;
    for (int ch = 0; ch < 2; ++ch) {
        const auto c = static_cast<size_t>(ch);
        const ChannelDiff d = compareChannel(dry.samples[c], expected[c], wet.samples[c]);
        changed += d.changedFromDry;
        v.report += format("channel %.0f: %.0f of %.0f frames differ from the model, %.0f from dry", ch,
                           d.mismatches, wet.frames(), d.changedFromDry);
        // firstFrame is used as an index only when there is a mismatch to point at.
        if (d.mismatches) {
            const auto f = static_cast<size_t>(d.firstFrame);
            // Nine significant digits are enough to tell any two different floats apart.
            v.report += format("; first at frame %.0f: dry %.9g, model %.9g", d.firstFrame, dry.samples[c][f],
                               expected[c][f]);
            v.report += format(", render %.9g", wet.samples[c][f]);
            allMatch = false;
        }
        v.report += "\n";
    }
    // Fails the check even if the model agrees with the render. Without this, settings at which
    // the model leaves the signal unchanged would pass with no effect in the chain.
    if (changed == 0) {
        v.report += "the render equals the dry signal: LMMS did not load the plug-in\n";
        allMatch = false;
    }
    v.passed = allMatch;
    return v;
}

} // namespace lmms_test
