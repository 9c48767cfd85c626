// Parameter indices. They are also the tags of the editor's controls; every
// other fact about a parameter is in ParameterTable.h.
#pragma once

#include <cstdint>

enum ParameterIndex : int32_t {
    kLeap = 0,
    kPolarize = 1,
    kImplode = 2,
    kNumParams = 3,
};
