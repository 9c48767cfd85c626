// One instance with buffers for a whole stream: each run is connected at the
// frame where the last one ended, as a host moving through its own buffers.
#pragma once

#include "Lv2Bundle.h"
#include "fixtures/ReferenceModel.h"

#include <memory>
#include <string>

// Port numbers as hosts store them: fixed for good.
constexpr uint32_t kLeapPort = 0;
constexpr uint32_t kPolarizePort = 1;
constexpr uint32_t kImplodePort = 2;
constexpr uint32_t kFirstInputPort = 3;

struct Lv2Variant {
    const char* bundle;
    const char* uri;
    int channels;
};
constexpr Lv2Variant kStereoVariant{"flickwise_stereo.lv2", "http://www.grimbolt.example/plugins/flickwise/stereo", 2};
constexpr Lv2Variant kMonoVariant{"flickwise_mono.lv2", "http://www.grimbolt.example/plugins/flickwise/mono", 1};

// Samples that no plug-in writes, to show where nothing was written.
constexpr float kUntouched = -1234.5f;

class Lv2Rig {
public:
    Lv2Rig(const Lv2Bundle& bundle, const Lv2Variant& variant, ReferenceModel::Buffers input);

    bool valid() const { return plugin && plugin->valid(); }
    Lv2Instance& instance() { return *plugin; }
    // Connects the three controls to the rig's values and every audio port at FRAME.
    void connectAt(int frame);
    // run(frames) at the current frame, then moves the current frame on.
    void run(int frames);

    uint32_t firstOutputPort() const { return kFirstInputPort + static_cast<uint32_t>(channels); }
    // The bypass switch, after the outputs: 7 in the stereo build, 5 in the mono one.
    uint32_t enabledPort() const { return firstOutputPort() + static_cast<uint32_t>(channels); }

    float controls[3] = {0.0f, 0.5f, 0.0f};
    ReferenceModel::Buffers in;
    ReferenceModel::Buffers out;
    int position = 0;

private:
    int channels;
    std::unique_ptr<Lv2Instance> plugin;
};

ReferenceModel::Buffers constantSignal(int channels, int frames, float value);
// Uniform noise in -1.2..1.2, with zeros of both signs and full scale mixed in.
ReferenceModel::Buffers noiseSignal(int channels, int frames, unsigned seed);
// Empty when the two agree bit for bit, else where and how they first differ.
std::string firstDifference(const ReferenceModel::Buffers& got, const ReferenceModel::Buffers& expected);
