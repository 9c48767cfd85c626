// The plug-in's entry point. Exported as "main" through the .def file: C++ will
// not let a function called main return a pointer.
#include "FlickwiseEffect.h"

#include <new>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster)
        return nullptr;
    try {
        // An answer of 0 means a host too old to drive this effect.
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        auto* effect = new (std::nothrow) FlickwiseEffect(audioMaster);
        if (!effect)
            return nullptr;
        if (!effect->isComplete()) {
            delete effect;
            return nullptr;
        }
        return effect->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
