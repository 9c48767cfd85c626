// The stereo input that LMMS plays through the plug-in: hand-picked values that
// the fold treats specially, a sweep, noise, silence and a square, then a
// stretch of silence, because LMMS drops the last partial block of a sample.
#pragma once

#include "fixtures/render/WavFile.h"

namespace lmms_test {

constexpr int kSampleRate = 44100;
constexpr int kPaddingFrames = 4096;

WavFile makeTestSignal();

} // namespace lmms_test
