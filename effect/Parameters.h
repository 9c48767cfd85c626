// Parameter indices. They are also the tags of the editor's controls.
#pragma once

#include <cstdint>

enum ParameterIndex : int32_t {
    kLeap = 0,
    kPolarize = 1,
    kImplode = 2,
    kNumParams = 3,
};

constexpr float kLeapDefault = 0.0f;
constexpr float kPolarizeDefault = 0.5f;
constexpr float kImplodeDefault = 0.0f;
