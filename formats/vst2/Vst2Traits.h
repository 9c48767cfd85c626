// What the VST 2 build of each variant tells its host beyond the variant
// itself: the unique ID, the flags, the pins and the capability answers.
#pragma once

#include "effect/BuildVariant.h"
#include "vst/AEffect.h"

#include <array>

struct CanDoEntry {
    const char* text;
    VstInt32 answer;
};

struct Vst2Traits {
    const BuildVariant& variant;
    VstInt32 uniqueID;
    bool canMono;
    VstInt32 pinFlags;
    std::array<CanDoEntry, 6> canDo;
};

constexpr Vst2Traits kStereoTraits{
    kStereoVariant,
    fourCharCode('F', 'l', 'i', 'S'),
    true,
    kVstPinIsActive | kVstPinIsStereo,
    {{{"plugAsChannelInsert", 1}, {"plugAsSend", 1}, {"mixDryWet", 1}, {"1in1out", 1}, {"1in2out", 1}, {"2in2out", 1}}},
};

constexpr Vst2Traits kMonoTraits{
    kMonoVariant,
    fourCharCode('F', 'l', 'i', 'c'),
    false,
    kVstPinIsActive,
    {{{"plugAsChannelInsert", 1},
      {"plugAsSend", 1},
      {"mixDryWet", 1},
      {"1in1out", 1},
      {"1in2out", -1},
      {"2in2out", -1}}},
};

#if defined(FLICKWISE_MONO) && FLICKWISE_MONO
inline constexpr const Vst2Traits& kBuild = kMonoTraits;
#else
inline constexpr const Vst2Traits& kBuild = kStereoTraits;
#endif
