// Everything in which the stereo and the mono build differ, in one place.
// FLICKWISE_MONO picks the build; the rest of the code reads kBuild.
#pragma once

#include "../vst/AEffect.h"

#include <array>

struct CanDoEntry {
    const char* text;
    VstInt32 answer;
};

struct BuildTraits {
    const char* variantName;
    VstInt32 numChannels;
    VstInt32 uniqueID;
    bool canMono;
    const char* effectName;
    VstInt32 pinFlags;
    std::array<CanDoEntry, 6> canDo;
};

constexpr BuildTraits kStereoTraits{
    "stereo",
    2,
    fourCharCode('F', 'l', 'i', 'S'),
    true,
    "Flickwise (stereo)",
    kVstPinIsActive | kVstPinIsStereo,
    {{{"plugAsChannelInsert", 1},
      {"plugAsSend", 1},
      {"mixDryWet", 1},
      {"1in1out", 1},
      {"1in2out", 1},
      {"2in2out", 1}}},
};

constexpr BuildTraits kMonoTraits{
    "mono",
    1,
    fourCharCode('F', 'l', 'i', 'c'),
    false,
    "Flickwise (mono)",
    kVstPinIsActive,
    {{{"plugAsChannelInsert", 1},
      {"plugAsSend", 1},
      {"mixDryWet", 1},
      {"1in1out", 1},
      {"1in2out", -1},
      {"2in2out", -1}}},
};

#if defined(FLICKWISE_MONO) && FLICKWISE_MONO
inline constexpr const BuildTraits& kBuild = kMonoTraits;
#else
inline constexpr const BuildTraits& kBuild = kStereoTraits;
#endif
