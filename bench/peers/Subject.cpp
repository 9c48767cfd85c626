/*
 * Loads LV2 and VST 2 plug-ins from shared libraries and drives both through one interface, so a
 * caller can time them alike. A factory opens the library, finds and instantiates the plug-in,
 * sets its controls and returns a subject, or null with the reason in the error string. The
 * subject then holds its own audio buffers, but useLayout must run before the first process call,
 * since only it sets the pointers handed to the plug-in. After that, refill restores the input and
 * process runs one block.
 */
#include "Subject.h"

#include "vst/AEffect.h"

#include <lv2/core/lv2.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <random>

Subject::Subject(std::string subjectName) : name(std::move(subjectName)) {}

// Carves one page-aligned block into six equal slices, kBufferStride floats apart. The channels
// draw in turn from one generator, so left and right carry different noise.
void Subject::allocateBuffers()
{
    // in 0, out 0, in 1, out 1, then the sources, which the timed calls never touch.
    constexpr size_t kBuffers = 6, kPage = 4096;
    // aligned_alloc takes whole multiples of the alignment.
    constexpr size_t kBytes = (kBuffers * kBufferStride * sizeof(float) + kPage - 1) / kPage * kPage;
    // The size is rounded up to whole pages: 5000 bytes, say, would become (5000 + 4095) / 4096 *
    // 4096 = 8192.
    arena.reset(static_cast<float*>(std::aligned_alloc(kPage, kBytes)));
    if (!arena)
        std::abort();
    float* buffer[kBuffers];
    for (size_t k = 0; k < kBuffers; ++k)
        buffer[k] = arena.get() + k * kBufferStride;
    // Noise in -1..1, the same for every subject, so that no two differ in what
    // their arithmetic meets.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch) {
        in[ch] = buffer[2 * ch];
        out[ch] = buffer[2 * ch + 1];
        source[ch] = buffer[4 + ch];
        for (int i = 0; i < kMaxBlock; ++i)
            source[ch][i] = noise(rng);
        std::memcpy(in[ch], source[ch], sizeof(float) * kMaxBlock);
        std::fill(out[ch], out[ch] + kMaxBlock, 0.0f);
    }
}

// In place, the output pointer is the input buffer itself, so each process call overwrites its own
// input and the next one reads that result until refill is called.
void Subject::useLayout(Layout layout)
{
    for (int ch = 0; ch < 2; ++ch) {
        inputs[ch] = in[ch];
        outputs[ch] = layout == Layout::inPlace ? in[ch] : out[ch];
    }
    // LV2 ports keep the addresses they were given, so a change of layout has to reach the plug-in
    // here.
    connect();
}

// Copies all kMaxBlock frames whatever the block size, so the work is the same before every batch.
void Subject::refill()
{
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy(in[ch], source[ch], sizeof(float) * kMaxBlock);
}

namespace {

// dlopen'd libraries stay loaded for the life of the process.
void* openLibrary(const std::string& file, std::string& error)
{
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = "cannot load " + file + ": " + (why ? why : "?");
    }
    return library;
}

// A mono plug-in is run as two instances, one per channel; a stereo one uses only the first
// handle.
class Lv2Subject : public Subject {
public:
    Lv2Subject(std::string name, const LV2_Descriptor* d, const std::string& bundle,
               const std::vector<std::pair<unsigned, float>>& controlValues, bool isMono)
        : Subject(std::move(name)),
          descriptor(d),
          mono(isMono),
          controls(controlValues)
    {
        static const LV2_Feature* const noFeatures[] = {nullptr};
        for (int i = 0; i < (mono ? 2 : 1); ++i) {
            // The port keeps a pointer to the value inside the controls member, not to the
            // constructor's argument, so that vector must not be resized while the instance lives.
            handles[i] = d->instantiate(d, 48000.0, bundle.c_str(), noFeatures);
            for (auto& [port, value] : controls)
                d->connect_port(handles[i], port, &value);
        }
        // Audio ports follow the controls: in, out for a mono plug-in; in L, in R,
        // out L, out R for a stereo one.
        firstAudio = static_cast<unsigned>(controls.size());
        for (int i = 0; i < (mono ? 2 : 1); ++i)
            if (handles[i] && d->activate)
                d->activate(handles[i]);
        allocateBuffers();
    }
    ~Lv2Subject() override
    {
        // Also runs for a subject that failed valid(), releasing the one instance of a pair that
        // did start.
        for (LV2_Handle h : handles)
            if (h) {
                // Both are optional in LV2.
                if (descriptor->deactivate)
                    descriptor->deactivate(h);
                descriptor->cleanup(h);
            }
    }
    bool valid() const { return handles[0] && (!mono || handles[1]); }
    // For a mono pair one call covers two runs, so its time is that of both channels.
    void process(int frames) override
    {
        descriptor->run(handles[0], static_cast<uint32_t>(frames));
        if (mono)
            descriptor->run(handles[1], static_cast<uint32_t>(frames));
    }

private:
    void connect() override
    {
        if (mono) {
            for (int ch = 0; ch < 2; ++ch) {
                descriptor->connect_port(handles[ch], firstAudio, inputs[ch]);
                descriptor->connect_port(handles[ch], firstAudio + 1, outputs[ch]);
            }
            return;
        }
        // With three controls the inputs are ports 3 and 4 and the outputs 5 and 6.
        for (unsigned ch = 0; ch < 2; ++ch) {
            descriptor->connect_port(handles[0], firstAudio + ch, inputs[ch]);
            descriptor->connect_port(handles[0], firstAudio + 2 + ch, outputs[ch]);
        }
    }

    const LV2_Descriptor* descriptor;
    bool mono;
    std::vector<std::pair<unsigned, float>> controls;
    unsigned firstAudio = 0;
    LV2_Handle handles[2] = {};
};

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Takes over the effect and closes it on destruction.
class VstSubject : public Subject {
public:
    VstSubject(std::string name, AEffect* e) : Subject(std::move(name)), effect(e) { allocateBuffers(); }
    ~VstSubject() override { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }
    void process(int frames) override { effect->processReplacing(effect, inputs, outputs, frames); }

private:
    // Nothing to do: processReplacing receives the buffer pointers on every call.
    void connect() override {}
    AEffect* effect;
};

} // namespace

std::unique_ptr<Subject> makeLv2Subject(const std::string& name, const std::string& library, const std::string& uri,
                                        const std::vector<std::pair<unsigned, float>>& controls, bool mono,
                                        std::string& error)
{
    void* module = openLibrary(library, error);
    if (!module)
        return nullptr;
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
    const LV2_Descriptor* found = nullptr;
    // Descriptors are numbered from 0 and a null one ends the list. A library without the entry
    // symbol skips the loop and reports the same error as an unknown URI.
    for (uint32_t i = 0; entry && !found; ++i) {
        const LV2_Descriptor* d = entry(i);
        if (!d)
            break;
        if (uri == d->URI)
            found = d;
    }
    if (!found) {
        error = library + " has no plug-in " + uri;
        return nullptr;
    }
    // Keeps the trailing slash, which LV2 requires of a bundle path: "/a/b.lv2/c.so" gives
    // "/a/b.lv2/". With no slash, npos + 1 wraps to 0 and the result is empty.
    const std::string bundle = library.substr(0, library.rfind('/') + 1);
    auto subject = std::make_unique<Lv2Subject>(name, found, bundle, controls, mono);
    if (!subject->valid()) {
        error = uri + " did not instantiate";
        return nullptr;
    }
    return subject;
}

std::unique_ptr<Subject> makeVstSubject(const std::string& name, const std::string& library,
                                        const float (&parameters)[3], std::string& error)
{
    void* module = openLibrary(library, error);
    if (!module)
        return nullptr;
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
    AEffect* effect = entry ? entry(host) : nullptr;
    if (!effect) {
        error = library + " made no effect";
        return nullptr;
    }
    for (VstInt32 i = 0; i < 3; ++i)
        effect->setParameter(effect, i, parameters[i]);
    // Value 1 switches the effect on, which VST 2 expects before any processing.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    return std::make_unique<VstSubject>(name, effect);
}
