#include "FlickwisePlugin.h"

#include "Lv2Traits.h"
#include "effect/ParameterTable.h"

#include <limits>

static_assert(FlickwisePlugin::kMaxPiece == static_cast<uint32_t>(std::numeric_limits<int32_t>::max()),
              "a piece is as long as the engine can take");

FlickwisePlugin::FlickwisePlugin(int32_t channelCount, uint32_t pieceLimit)
    : channels(channelCount < 1 ? 1 : channelCount > kMaxChannels ? kMaxChannels : channelCount),
      maxPiece(pieceLimit < 1 ? 1 : pieceLimit > kMaxPiece ? kMaxPiece : pieceLimit), controls{},
      inputs{}, outputs{}, values(), engine(channels, values)
{
}

void FlickwisePlugin::connectPort(uint32_t port, void* data) noexcept
{
    const uint32_t outputsStart = firstAudioOutput(channels);
    if (port < kFirstAudioInput)
        controls[port] = static_cast<const float*>(data);
    else if (port < outputsStart)
        inputs[port - kFirstAudioInput] = static_cast<const float*>(data);
    else if (port < portCount(channels))
        outputs[port - outputsStart] = static_cast<float*>(data);
}

void FlickwisePlugin::activate() noexcept { engine.reset(); }

// Values pass exactly as the host wrote them, NaN and infinities included, so
// that the engine treats them as it does for the VST 2 build.
void FlickwisePlugin::readControls() noexcept
{
    for (const ParameterInfo& info : kParameters) {
        const float* port = controls[info.index];
        (values.*info.value).store(port ? *port : info.defaultValue, std::memory_order_relaxed);
    }
}

bool FlickwisePlugin::audioConnected() const noexcept
{
    for (int32_t ch = 0; ch < channels; ++ch)
        if (!inputs[ch] || !outputs[ch])
            return false;
    return true;
}

void FlickwisePlugin::run(uint32_t frames) noexcept
{
    readControls();
    // The engine itself passes over unconnected ports and empty runs.
    if (frames <= maxPiece) {
        engine.processReplacing(inputs, outputs, static_cast<int32_t>(frames));
        return;
    }
    if (!audioConnected())
        return;
    const float* in[kMaxChannels] = {inputs[0], inputs[1]};
    float* out[kMaxChannels] = {outputs[0], outputs[1]};
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = frames - done < maxPiece ? frames - done : maxPiece;
        engine.processReplacing(in, out, static_cast<int32_t>(piece));
        for (int32_t ch = 0; ch < channels; ++ch) {
            in[ch] += piece;
            out[ch] += piece;
        }
        done += piece;
    }
}
