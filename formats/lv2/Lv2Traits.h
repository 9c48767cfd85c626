// What the LV2 plug-ins add to the build variant: their URIs and bundles, and
// the port layout. URIs and port order never change: hosts keep both in their
// sessions, and a changed one loses the user's settings.
#pragma once

#include "effect/BuildVariant.h"
#include "effect/Parameters.h"

#include <cstdint>

struct Lv2Traits {
    const BuildVariant& variant;
    const char* uri;
    const char* bundle;
    // The editor's X11 UI: the plug-in's URI with "#ui".
    const char* uiUri;
};

constexpr Lv2Traits kStereoLv2{kStereoVariant, "http://www.grimbolt.example/plugins/flickwise/stereo",
                               "flickwise_stereo.lv2", "http://www.grimbolt.example/plugins/flickwise/stereo#ui"};
constexpr Lv2Traits kMonoLv2{kMonoVariant, "http://www.grimbolt.example/plugins/flickwise/mono", "flickwise_mono.lv2",
                             "http://www.grimbolt.example/plugins/flickwise/mono#ui"};

// The files inside a bundle. The UI has a library of its own, so that the
// plug-in's needs no more than libc and libm.
constexpr const char* kLv2Binary = "flickwise.so";
constexpr const char* kLv2UiBinary = "flickwise_ui.so";
constexpr const char* kLv2Description = "flickwise.ttl";
constexpr const char* kLv2Presets = "presets.ttl";

// Ports: the parameters by their index, then the audio inputs, then the
// outputs, then the switch that hosts map their bypass onto (added last, so
// that the ports before it kept their numbers).
constexpr uint32_t kFirstAudioInput = kNumParams;
constexpr uint32_t firstAudioOutput(int32_t channels) { return kFirstAudioInput + static_cast<uint32_t>(channels); }
constexpr uint32_t enabledPort(int32_t channels)
{
    return firstAudioOutput(channels) + static_cast<uint32_t>(channels);
}
constexpr uint32_t portCount(int32_t channels) { return enabledPort(channels) + 1; }

// The bypass switch: on (the effect runs) for any value above 0, as hosts
// read an lv2:toggled port; off, every output is its input.
struct EnabledPortInfo {
    const char* symbol;
    const char* name;
    float defaultValue;
};
constexpr EnabledPortInfo kEnabledPort{"enabled", "Enabled", 1.0f};

#if defined(FLICKWISE_MONO) && FLICKWISE_MONO
inline constexpr const Lv2Traits& kLv2Build = kMonoLv2;
#else
inline constexpr const Lv2Traits& kLv2Build = kStereoLv2;
#endif
