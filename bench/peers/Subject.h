// One thing the peer bench times: a stereo processing call of some plug-in
// loaded from its shipped library, with buffers of its own, in place or not.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class Layout { separate, inPlace };

class Subject {
public:
    static constexpr int kMaxBlock = 4096;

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

    std::vector<float> source[2];
    std::vector<float> in[2], out[2];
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
