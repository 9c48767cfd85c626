// One thing the peer bench times: a stereo processing call of some plug-in
// loaded from its shipped library, with buffers of its own, in place or not.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

enum class Layout { separate, inPlace };

class Subject {
public:
    static constexpr int kMaxBlock = 4096;
    // Each buffer 64-byte aligned, as hosts allocate them, and 64 bytes further
    // into its 4 kB page than the one before, as one size allocated after
    // another lies: the same offsets for every subject, so that no subject's
    // buffers cross a page or meet another's stores modulo 4 kB where another's
    // do not.
    static constexpr int kBufferStride = kMaxBlock + 16;

    virtual ~Subject() = default;
    // Ports or pointers are set up for the layout once, as a host does while
    // its buffers stay put.
    void useLayout(Layout layout);
    // The inputs as they were before the first call, untimed.
    void refill();
    virtual void process(int frames) = 0;

    std::string name;

protected:
    explicit Subject(std::string subjectName);
    virtual void connect() = 0;
    // After the plug-in's instance, for every subject alike: a host loads the
    // plug-in before it hands it buffers.
    void allocateBuffers();

    struct Free {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], Free> arena;
    float* source[2] = {};
    float* in[2] = {};
    float* out[2] = {};
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// An LV2 plug-in from its bundle's library, found by URI: one instance, or one
// per channel for a mono plug-in. Controls are set once and stay.
std::unique_ptr<Subject> makeLv2Subject(const std::string& name, const std::string& library, const std::string& uri,
                                        const std::vector<std::pair<unsigned, float>>& controls, bool mono,
                                        std::string& error);
// The Linux VST 2 library's stereo effect, with its parameters 0 to 2.
std::unique_ptr<Subject> makeVstSubject(const std::string& name, const std::string& library,
                                        const float (&parameters)[3], std::string& error);
