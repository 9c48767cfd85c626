// What makes the stereo and the mono build two plug-ins, as every format says
// it. FLICKWISE_MONO picks the build; the rest of the code reads kVariant. The
// facts that only one format needs (IDs, flags, URIs) sit with that format.
#pragma once

#include <cstdint>

struct BuildVariant {
    const char* variantName;
    int32_t numChannels;
    const char* effectName;
};

constexpr BuildVariant kStereoVariant{"stereo", 2, "Flickwise (stereo)"};
constexpr BuildVariant kMonoVariant{"mono", 1, "Flickwise (mono)"};

#if defined(FLICKWISE_MONO) && FLICKWISE_MONO
inline constexpr const BuildVariant& kVariant = kMonoVariant;
#else
inline constexpr const BuildVariant& kVariant = kStereoVariant;
#endif
