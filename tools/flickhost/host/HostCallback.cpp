/*
 * Answers what plug-ins ask of their host. The callback passes each call to answer, which counts
 * and logs the opcodes CallLog records and looks up the others in a switch. Sample rate, block
 * size, log target and resize handler are atomics shared by all instances in the process, so a
 * setter changes the answers for every one of them.
 */
#include "HostCallback.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<float> sampleRate{44100.0f};
std::atomic<VstInt32> blockSize{512};
std::atomic<CallLog*> log{nullptr};
std::atomic<HostCallback::SizeWindowHandler> sizeWindow{nullptr};
// automate, version, (2), idle ... endEdit: indexed by opcode, only 0, 3, 43, 44 used.
std::atomic<long> counts[audioMasterEndEdit + 1];

constexpr const char* kHostCanDo[] = {"startStopProcess"};

// The vendor and product texts, into the plug-in's buffer of the interface's length.
template <size_t Size> void copyText(void* ptr, const char (&text)[Size])
{
    // Size includes the closing zero, so the copy ends the string: "flickhost" copies 10 bytes.
    static_assert(Size <= kVstMaxVendorStrLen + 1 && Size <= kVstMaxProductStrLen + 1, "within the buffer");
    if (ptr)
        std::memcpy(ptr, text, Size);
}

VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // This test also guards the index into counts: an opcode that isRecorded accepts must not lie
    // past audioMasterEndEdit. Counting goes on without a log.
    if (CallLog::isRecorded(opcode)) {
        counts[opcode].fetch_add(1, std::memory_order_relaxed);
        if (CallLog* target = log.load())
            target->record(opcode, index, opt);
        return 1;
    }
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        // The answer is an integer, so a fractional rate loses its fraction.
        return static_cast<VstIntPtr>(sampleRate.load());
    case audioMasterGetBlockSize:
        return blockSize.load();
    case audioMasterGetVendorString:
        copyText(ptr, "Flickwise");
        return ptr ? 1 : 0;
    case audioMasterGetProductString:
        copyText(ptr, "flickhost");
        return ptr ? 1 : 0;
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterGetLanguage:
        return 1;
    case audioMasterUpdateDisplay:
        return 1;
    case audioMasterCanDo:
        for (const char* capability : kHostCanDo)
            if (ptr && std::strcmp(static_cast<const char*>(ptr), capability) == 0)
                return 1;
        return 0;
    case audioMasterSizeWindow: {
        // Loaded once, so the test and the call use the same handler even if it is replaced in
        // between. The width arrives in index, the height in value.
        const HostCallback::SizeWindowHandler handler = sizeWindow.load();
        return handler && handler(effect, index, static_cast<VstInt32>(value)) ? 1 : 0;
    }
    default:
        return 0; // No time info, no MIDI, no offline: "not supported".
    }
}

} // namespace

VstIntPtr VSTCALLBACK HostCallback::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                             void* ptr, float opt)
{
    // Recording allocates memory and can throw; the plug-in then gets 0, though the call has
    // already been counted.
    try {
        return answer(effect, opcode, index, value, ptr, opt);
    } catch (...) {
        return 0; // Nothing may unwind into the plug-in's frames.
    }
}

void HostCallback::setSampleRate(float rate) { sampleRate.store(rate); }

void HostCallback::setBlockSize(VstInt32 size) { blockSize.store(size); }

void HostCallback::setLog(CallLog* target) { log.store(target); }

void HostCallback::setSizeWindowHandler(SizeWindowHandler handler) { sizeWindow.store(handler); }

// An opcode outside the table gives 0, and so does one inside it that is not recorded, as its
// counter is never raised.
long HostCallback::count(VstInt32 opcode)
{
    return opcode >= 0 && opcode <= audioMasterEndEdit ? counts[opcode].load() : 0;
}

void HostCallback::resetCounts()
{
    for (auto& count : counts)
        count.store(0);
}
