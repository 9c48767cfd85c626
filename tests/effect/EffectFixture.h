// Drives the effect exactly as a host does: through the entry point, the AEffect
// record and its function pointers, never through the C++ class.
#pragma once

#include "fixtures/RecordingHost.h"
#include "vst/AEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

struct BuildExpectation {
    int channels;
    VstInt32 uniqueID;
    VstInt32 flags;
    const char* effectName;
    VstInt32 pinFlags;
    bool stereoCanDos;
};

#if FLICKWISE_MONO
constexpr BuildExpectation kExpected{1, 0x466C6963, 528, "Flickwise (mono)", 1, false};
#else
constexpr BuildExpectation kExpected{2, 0x466C6953, 536, "Flickwise (stereo)", 3, true};
#endif

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingHost::reset();
        effect = VSTPluginMain(RecordingHost::callback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void set(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
    float get(VstInt32 index) { return effect->getParameter(effect, index); }

    // A text request into a buffer pre-filled with a marker, so "nothing written" shows.
    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[300];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        buffer[sizeof buffer - 1] = 0;
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    AEffect* effect = nullptr;
};
