/*
 * Loads one plug-in module, makes instances from it and turns their state into text or a verdict
 * that a check can compare. Construction loads the module and makes a throwaway instance to read
 * the flags, so the entry point has already run once when a check starts. Failures on the way
 * leave as CheckFailure.
 */
#include "CheckSubject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Unsigned arithmetic wraps at 32 bits, so the same name and run seed give the same value again;
// with seed 0 the plain hash comes back.
uint32_t CheckContext::seedFor(const char* check) const
{
    uint32_t hash = 2166136261u; // FNV-1a over the name, mixed with the run's seed.
    for (const char* c = check; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hash ^ (seed * 2654435761u);
}

CheckSubject::CheckSubject(const std::string& path)
{
    std::string error;
    if (!plugin.load(path, error))
        throw CheckFailure(error);
    // The temporary instance is gone after this statement; only its flags stay.
    flags = rawInstance()->effect()->flags;
}

std::unique_ptr<PluginInstance> CheckSubject::rawInstance() const
{
    std::string error;
    std::unique_ptr<PluginInstance> instance = PluginInstance::create(plugin, error);
    if (!instance)
        throw CheckFailure(error);
    return instance;
}

std::unique_ptr<PluginInstance> CheckSubject::instance(float sampleRate, int blockSize) const
{
    std::unique_ptr<PluginInstance> instance = rawInstance();
    instance->dispatch(effOpen);
    instance->configure(sampleRate, blockSize);
    return instance;
}

std::string CheckSubject::parameterState(const PluginInstance& instance)
{
    std::string state;
    char line[256];
    for (VstInt32 i = 0; i < instance.effect()->numParams; ++i) {
        const float value = instance.getParameter(i);
        uint32_t bits;
        // The raw bits tell apart values that compare or print alike, such as two NaNs; 0.5 shows
        // as 0x3F000000.
        std::memcpy(&bits, &value, sizeof bits);
        std::snprintf(line, sizeof line, "parameter %ld = %.9g (0x%08lX) name '%s' label '%s' text '%s'\n",
                      static_cast<long>(i), static_cast<double>(value), static_cast<unsigned long>(bits),
                      instance.text(effGetParamName, i).c_str(), instance.text(effGetParamLabel, i).c_str(),
                      instance.text(effGetParamDisplay, i).c_str());
        state += line;
    }
    return state + "program name '" + instance.text(effGetProgramName) + "'\n";
}

std::string CheckSubject::lastValuesHeld(const PluginInstance& instance, const std::vector<float>& last,
                                         const std::string& setter, const std::string& where)
{
    for (size_t i = 0; i < last.size(); ++i) {
        const auto index = static_cast<VstInt32>(i);
        if (last[i] < 0.0f)
            continue;
        // Read before the set below overwrites it. Comparing two readings lets a plug-in round: if
        // 0.37 becomes 0.4 both times, it passes.
        const float got = instance.getParameter(index);
        instance.setParameter(index, last[i]);
        const float expected = instance.getParameter(index);
        if (!(got == expected || (std::isnan(got) && std::isnan(expected))))
            return "parameter " + std::to_string(i) + " reads " + std::to_string(got) + " after " + setter + " " +
                   std::to_string(last[i]) + where;
    }
    return "";
}
