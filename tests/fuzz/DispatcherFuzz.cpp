// libFuzzer target: random opcodes, indices, values (NaN and infinities included),
// parameters and block sizes against the effect, with host buffers of exactly
// the sizes the VST conventions promise, so that any overrun is caught by ASan.
#include "FuzzInput.h"
#include "vst/AEffect.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// What a host promises for each opcode that writes through ptr.
size_t bufferSizeFor(VstInt32 opcode)
{
    switch (opcode) {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return kVstMaxParamStrLen + 1;
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen + 1;
    case effGetEffectName:
        return kVstMaxEffectNameLen + 1;
    case effGetVendorString:
    case effGetProductString:
        return kVstMaxVendorStrLen + 1;
    case effGetErrorText:
        return 257;
    case effGetInputProperties:
    case effGetOutputProperties:
        return sizeof(VstPinProperties);
    case effEditGetRect:
    case effGetChunk:
        return sizeof(void*);
    default:
        return 64;
    }
}

void dispatch(AEffect* effect, Input& in)
{
    const VstInt32 opcode = static_cast<VstInt32>(in.byte()) - 8; // a few negative ones too
    if (opcode == effClose)
        return;
    const VstInt32 index = static_cast<int32_t>(in.word());
    const VstIntPtr value = static_cast<int32_t>(in.word());
    const float opt = in.real();
    const uint8_t mode = in.byte();
    if (mode & 1) {
        effect->dispatcher(effect, opcode, index, value, nullptr, opt);
        return;
    }
    std::vector<char> buffer(bufferSizeFor(opcode));
    for (char& c : buffer)
        c = static_cast<char>(in.byte());
    buffer.back() = 0; // opcodes that read a string get a terminated one
    effect->dispatcher(effect, opcode, index, value, buffer.data(), opt);
}

void processBlock(AEffect* effect, Input& in)
{
    const int channels = effect->numInputs;
    const VstInt32 frames = static_cast<VstInt32>(in.word() % 1200) - 100; // some empty and negative
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    std::vector<std::vector<float>> inputs(channels, std::vector<float>(n)), outputs = inputs;
    for (auto& channel : inputs)
        for (float& s : channel)
            s = in.real();
    std::vector<float*> ip, op;
    for (int ch = 0; ch < channels; ++ch) {
        ip.push_back(inputs[ch].data());
        op.push_back(outputs[ch].data());
    }
    const uint8_t mode = in.byte();
    float** outs = (mode & 2) ? ip.data() : op.data(); // in place
    if (mode & 1)
        effect->process(effect, ip.data(), outs, frames);
    else
        effect->processReplacing(effect, ip.data(), outs, frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    AEffect* effect = VSTPluginMain(host);
    if (!effect)
        return 0;
    while (!in.empty()) {
        switch (in.byte() % 5) {
        case 0:
            dispatch(effect, in);
            break;
        case 1:
        case 2:
            effect->setParameter(effect, static_cast<int32_t>(in.word() % 8) - 2, in.real());
            break;
        case 3:
            (void)effect->getParameter(effect, static_cast<int32_t>(in.word()));
            break;
        default:
            processBlock(effect, in);
            break;
        }
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
