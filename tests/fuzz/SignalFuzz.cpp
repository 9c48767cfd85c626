// libFuzzer target: the output, bit for bit, against the reference model, for
// samples of every kind (NaNs, infinities, subnormals), parameter changes
// between blocks, blocks of every length, both processing calls and in place.
// The leap stays where the model's formula is defined, and polarize finite
// (the effect mutes a NaN on purpose). Two NaNs count
// as the same: a frame that passes unflipped is copied, and a copy keeps a
// signaling NaN signaling where the model's conversions quiet it.
#include "FuzzInput.h"
#include "fixtures/ReferenceModel.h"
#include "vst/AEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

using Buffers = ReferenceModel::Buffers;

bool sameSample(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

float leapFrom(Input& in) { return static_cast<float>(in.word() % 40001) / 10000.0f; }

float polarizeFrom(Input& in)
{
    const float value = in.real();
    if (std::isfinite(value) && std::fabs(value) < 1e30f)
        return value;
    return static_cast<float>(in.word() % 2001) / 1000.0f;
}

// Samples from the bytes while they last, then a quiet ramp: the fold is at its
// most delicate near silence.
void fill(Buffers& buffers, Input& in)
{
    for (auto& channel : buffers)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = in.empty() ? static_cast<float>(i % 97) * 1e-4f - 4e-3f : in.real();
}

void setParameter(AEffect* effect, ReferenceModel& model, Input& in)
{
    switch (in.byte() % 3) {
    case 0:
        model.leap = leapFrom(in);
        effect->setParameter(effect, 0, model.leap);
        break;
    case 1:
        model.polarize = polarizeFrom(in);
        effect->setParameter(effect, 1, model.polarize);
        break;
    default:
        model.implode = in.real();
        effect->setParameter(effect, 2, model.implode);
        break;
    }
}

// One block through the effect and the model; false when they differ.
bool processBlock(AEffect* effect, ReferenceModel& model, Input& in)
{
    const int channels = effect->numInputs;
    const int frames = static_cast<int>(in.word() % 1500);
    Buffers input(channels, std::vector<float>(frames)), output = input;
    fill(input, in);
    fill(output, in);
    Buffers expected = output;
    std::vector<float*> ip, op;
    for (int ch = 0; ch < channels; ++ch) {
        ip.push_back(input[ch].data());
        op.push_back(output[ch].data());
    }
    const uint8_t mode = in.byte() % 3;
    if (mode == 0) {
        effect->processReplacing(effect, ip.data(), op.data(), frames);
        model.processReplacing(input, expected, 0, frames);
    } else if (mode == 1) {
        effect->process(effect, ip.data(), op.data(), frames);
        model.process(input, expected, 0, frames);
    } else {
        model.processReplacing(input, expected, 0, frames);
        effect->processReplacing(effect, ip.data(), ip.data(), frames);
        output = input;
    }
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            if (!sameSample(output[ch][i], expected[ch][i])) {
                std::fprintf(stderr,
                             "output differs from the model: channel %d frame %d of %d, mode %d: input %a, got %a, "
                             "expected %a; leap %a polarize %a implode %a\n",
                             ch, i, frames, mode, input[ch][i], output[ch][i], expected[ch][i], model.leap,
                             model.polarize, model.implode);
                return false;
            }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    AEffect* effect = VSTPluginMain(host);
    if (!effect)
        return 0;
    ReferenceModel model;
    while (!in.empty()) {
        const bool same = in.byte() % 3 == 0 ? processBlock(effect, model, in)
                                             : (setParameter(effect, model, in), true);
        if (!same)
            __builtin_trap();
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
