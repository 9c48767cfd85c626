// One LV2 instance: the host's port buffers, the control values of the
// current run, and the engine that the VST 2 effect runs too.
#pragma once

#include "effect/FlipEngine.h"
#include "effect/ParameterValues.h"
#include "effect/Parameters.h"

#include <cstdint>

class FlickwisePlugin {
public:
    // The engine counts frames in int32; a longer run goes through in pieces.
    static constexpr uint32_t kMaxPiece = 0x7fffffff;

    // maxPiece other than the default only lets tests see the pieces join up.
    explicit FlickwisePlugin(int32_t channels, uint32_t maxPiece = kMaxPiece);

    // Audio thread, or any thread while not running; at any time between two
    // runs. A null buffer disconnects the port; ports beyond the last are ignored.
    void connectPort(uint32_t port, void* data) noexcept;
    // Host's set-up thread, never during a run: the next frame flips, as in a
    // fresh instance.
    void activate() noexcept;
    // Audio thread: no allocation, lock or system call. The controls are read
    // once, at the start. Switched off, the effect copies every input to its
    // output and its flip pattern stands still until it is switched on again,
    // as when a host bypasses it by not running it.
    void run(uint32_t frames) noexcept;

private:
    static constexpr int32_t kMaxChannels = 2;

    // Inline: each run costs more than its work in the short blocks of
    // low-latency hosts.
    inline void readControls() noexcept;
    inline bool enabled() const noexcept;
    // Out of line, so that a run that processes saves no registers for it.
    __attribute__((noinline)) void bypass(uint32_t frames) noexcept;
    // Out of line: a run that fits the engine saves its registers for nothing.
    __attribute__((noinline)) void runInPieces(uint32_t frames) noexcept;
    bool audioConnected() const noexcept;

    int32_t channels;
    uint32_t maxPiece;
    // The host's buffer of each control port, or the port's default while
    // none is connected: a run reads them with no test for null.
    const float* controls[kNumParams];
    // The bits each control port held at the last run, by parameter index.
    uint32_t lastControlBits[kNumParams];
    const float* enabledControl;
    const float* inputs[kMaxChannels];
    float* outputs[kMaxChannels];
    // Written from the control ports at the start of each run, read by the engine.
    ParameterValues values;
    FlipEngine engine;
};
