#include "FlickwisePlugin.h"

#include "Lv2Traits.h"
#include "effect/FloatBits.h"
#include "effect/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

static_assert(FlickwisePlugin::kMaxPiece == static_cast<uint32_t>(std::numeric_limits<int32_t>::max()),
              "a piece is as long as the engine can take");

void FlickwisePlugin::connectPort(uint32_t port, void* data) noexcept
{
    const uint32_t outputsStart = firstAudioOutput(channels);
    if (port < kFirstAudioInput)
        controls[port] = data ? static_cast<const float*>(data) : &kParameters[port].defaultValue;
    else if (port < outputsStart)
        inputs[port - kFirstAudioInput] = static_cast<const float*>(data);
    else if (port < enabledPort(channels))
        outputs[port - outputsStart] = static_cast<float*>(data);
    else if (port == enabledPort(channels))
        enabledControl = data ? static_cast<const float*>(data) : &kEnabledPort.defaultValue;
}

void FlickwisePlugin::activate() noexcept { engine.reset(); }

namespace {

// What a control's value means as the description declares it: within its
// range, a switch on for any value above 0 (as LV2 hosts show it), and a NaN,
// which no range holds, as the default.
float meantValue(const ParameterInfo& info, float value) noexcept
{
    if (std::isnan(value))
        value = info.defaultValue;
    if (info.toggle)
        return value > 0.0f ? 1.0f : 0.0f;
    return value < info.minimum ? info.minimum : value > info.maximum ? info.maximum : value;
}

// Copies each input to its output in an order that reads every input before
// any output overwrites it, for any way the host shares buffers between them.
void copyChannels(const float* const* in, float* const* out, int32_t channels, uint32_t frames) noexcept
{
    if (channels == 2 && out[0] == in[1] && out[1] == in[0]) {
        if (in[0] != in[1])
            std::swap_ranges(out[0], out[0] + frames, out[1]);
        return;
    }
    const bool reverse = channels == 2 && out[0] == in[1];
    for (int32_t k = 0; k < channels; ++k) {
        const int32_t ch = reverse ? channels - 1 - k : k;
        if (out[ch] != in[ch])
            std::memmove(out[ch], in[ch], frames * sizeof(float));
    }
}

// One control port's value into its slot, worked out again only when the
// port's bits changed: hosts leave most controls alone from one run to the
// next. The table's row is a constant here, so each run reads the ports with
// no walk over the table.
template <size_t Row> __attribute__((noinline)) void takeControl(float value, ParameterValues& values) noexcept
{
    constexpr const ParameterInfo& info = kParameters[Row];
    (values.*info.value).store(meantValue(info, value), std::memory_order_relaxed);
}

template <size_t Row>
inline void readControl(const float* const* controls, ParameterValues& values, uint32_t* lastBits) noexcept
{
    constexpr const ParameterInfo& info = kParameters[Row];
    const float value = *controls[info.index];
    if (bitsOf(value) != lastBits[info.index]) {
        lastBits[info.index] = bitsOf(value);
        takeControl<Row>(value, values);
    }
}

template <size_t... Rows>
inline void readEveryControl(const float* const* controls, ParameterValues& values, uint32_t* lastBits,
                             std::index_sequence<Rows...>) noexcept
{
    (readControl<Rows>(controls, values, lastBits), ...);
}

} // namespace

FlickwisePlugin::FlickwisePlugin(int32_t channelCount, uint32_t pieceLimit)
    : channels(channelCount < 1              ? 1
               : channelCount > kMaxChannels ? kMaxChannels
                                             : channelCount),
      maxPiece(pieceLimit < 1           ? 1
               : pieceLimit > kMaxPiece ? kMaxPiece
                                        : pieceLimit),
      controls{},
      enabledControl(&kEnabledPort.defaultValue),
      inputs{},
      outputs{},
      values(),
      engine(channels, values)
{
    // An unconnected port reads its default, and gives what that means.
    for (const ParameterInfo& info : kParameters) {
        controls[info.index] = &info.defaultValue;
        lastControlBits[info.index] = bitsOf(info.defaultValue);
        (values.*info.value).store(meantValue(info, info.defaultValue), std::memory_order_relaxed);
    }
}

// Each control as the description declares it (see meantValue).
inline void FlickwisePlugin::readControls() noexcept
{
    readEveryControl(controls, values, lastControlBits, std::make_index_sequence<kParameters.size()>());
}

inline bool FlickwisePlugin::enabled() const noexcept
{
    const float value = *enabledControl;
    return std::isnan(value) ? kEnabledPort.defaultValue > 0.0f : value > 0.0f;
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
    if (!enabled()) {
        bypass(frames);
        return;
    }
    // The engine itself passes over unconnected ports and empty runs.
    if (frames <= maxPiece)
        engine.processReplacing(inputs, outputs, static_cast<int32_t>(frames));
    else
        runInPieces(frames);
}

void FlickwisePlugin::bypass(uint32_t frames) noexcept
{
    if (frames > 0 && audioConnected())
        copyChannels(inputs, outputs, channels, frames);
}

void FlickwisePlugin::runInPieces(uint32_t frames) noexcept
{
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
