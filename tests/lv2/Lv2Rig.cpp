/*
 * Drives one plug-in instance over buffers that hold a whole stream, and supplies the test signals
 * and the comparison that judge its output. The constructor sizes the output like the input and
 * fills it with a marker value; connectAt points the ports into both, and run processes and
 * advances position. Running does not move the ports, so connectAt must be called again before a
 * run that continues the stream.
 */
#include "Lv2Rig.h"

#include <cstring>
#include <random>
#include <sstream>

Lv2Rig::Lv2Rig(const Lv2Bundle& bundle, const Lv2Variant& variant, ReferenceModel::Buffers input)
    : in(std::move(input)),
      channels(variant.channels)
{
    out.assign(in.size(), std::vector<float>(in.empty() ? 0 : in[0].size(), kUntouched));
    plugin = std::make_unique<Lv2Instance>(bundle.descriptor(0), 48000.0, bundle.path());
}

void Lv2Rig::connectAt(int frame)
{
    for (uint32_t p = 0; p < 3; ++p)
        plugin->connect(p, &controls[p]);
    // With two channels the inputs are ports 3 and 4 and the outputs 5 and 6.
    for (int ch = 0; ch < channels; ++ch) {
        const auto c = static_cast<size_t>(ch);
        plugin->connect(kFirstInputPort + static_cast<uint32_t>(ch), in[c].data() + frame);
        plugin->connect(firstOutputPort() + static_cast<uint32_t>(ch), out[c].data() + frame);
    }
}

void Lv2Rig::run(int frames)
{
    plugin->run(static_cast<uint32_t>(frames));
    position += frames;
}

ReferenceModel::Buffers constantSignal(int channels, int frames, float value)
{
    return ReferenceModel::Buffers(static_cast<size_t>(channels),
                                   std::vector<float>(static_cast<size_t>(frames), value));
}

ReferenceModel::Buffers noiseSignal(int channels, int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f};
    ReferenceModel::Buffers b = constantSignal(channels, frames, 0.0f);
    // Samples 0, 11, 22 and 33 become 0, -0, 1 and -1, and 44 starts the cycle again.
    for (auto& channel : b)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = i % 11 == 0 ? specials[(i / 11) % 4] : dist(rng);
    return b;
}

std::string firstDifference(const ReferenceModel::Buffers& got, const ReferenceModel::Buffers& expected)
{
    if (got.size() != expected.size())
        return "channel counts differ";
    for (size_t ch = 0; ch < got.size(); ++ch) {
        if (got[ch].size() != expected[ch].size())
            return "lengths differ";
        // Comparing bytes tells 0 from -0 and accepts identical NaNs, neither of which == would
        // do.
        for (size_t i = 0; i < got[ch].size(); ++i)
            if (std::memcmp(&got[ch][i], &expected[ch][i], sizeof(float)) != 0) {
                std::ostringstream text;
                // Nine significant digits are enough to tell any two different floats apart in the
                // message.
                text.precision(9);
                text << "channel " << ch << " frame " << i << ": got " << got[ch][i] << ", expected "
                     << expected[ch][i];
                return text.str();
            }
    }
    return "";
}
