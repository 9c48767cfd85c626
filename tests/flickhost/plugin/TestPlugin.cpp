/*
 * Implements a stereo gain behind the C callbacks of a VST 2 AEffect record. VSTPluginMain checks
 * the host and creates an instance, whose constructor fills the record with static entry functions
 * and its own address. Each entry function recovers the instance from the record and forwards the
 * call, until effClose deletes the instance and the record inside it. Parameters are atomics, so
 * processing and the editor can read them while another thread sets them. The constant kFlaw,
 * fixed at build time, switches in the behaviour of a single variant.
 */
#include "TestPlugin.h"

#include "TestEditor.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

HINSTANCE testPluginModule = nullptr;

namespace {

// Indexed like the parameters. Keep each name and label within 8 characters plus the null, the
// size the value text also keeps to.
constexpr const char* kNames[TestPlugin::kNumParams] = {"gain", "mix", "mode"};
constexpr const char* kLabels[TestPlugin::kNumParams] = {"x2", "%", ""};
constexpr VstInt32 kUniqueID = fourCharCode('T', 's', 'P', 'l');

// Shared by every instance of the sharedstate variant: that is its flaw.
uint32_t sharedDither = 12345;

// Counts the loads in this process: with the variable unset the text reads as 0, so the first call
// returns 1 and the next 2. Added to kUniqueID, that gives a different ID each time.
VstInt32 loadCounter()
{
    // Kept in the environment, so it survives the module being unloaded.
    char text[16] = "0";
    GetEnvironmentVariableA("TESTPLUG_LOADS", text, sizeof text);
    const int count = std::atoi(text) + 1;
    std::snprintf(text, sizeof text, "%d", count);
    SetEnvironmentVariableA("TESTPLUG_LOADS", text);
    return count;
}

// The limit is the size of the whole buffer, null included. strncpy fills the unused rest with
// zeros, so all of those bytes must belong to the caller: "Test plug-in" with a limit of 33 writes
// 12 characters and 21 zeros. The last byte is set separately because strncpy adds no null to a
// text that fills its space.
void copy(void* ptr, const char* text, size_t limit)
{
    if (!ptr)
        return;
    std::strncpy(static_cast<char*>(ptr), text, limit - 1);
    static_cast<char*>(ptr)[limit - 1] = 0;
}

} // namespace

TestPlugin::TestPlugin(audioMasterCallback host) : host(host), ownerThread(GetCurrentThreadId())
{
    // 0.5 is unity gain, since gainAt doubles it; previousGain starts at the same value.
    parameters[0] = 0.5f;
    parameters[1] = 1.0f;
    parameters[2] = 0.0f;
    for (float& gain : gainTable)
        gain = 1.0f;
    effect.magic = kFlaw == Flaw::badmagic ? fourCharCode('X', 'X', 'X', 'X') : kEffectMagic;
    effect.dispatcher = dispatchEntry;
    effect.process = processEntry;
    effect.setParameter = setParameterEntry;
    effect.getParameter = getParameterEntry;
    effect.numPrograms = 1;
    effect.numParams = kNumParams;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing | (kFlaw == Flaw::noeditor ? 0 : effFlagsHasEditor);
    effect.ioRatio = 1.0f;
    // self() reads this pointer back in every entry function; without it they would all do
    // nothing.
    effect.object = this;
    effect.uniqueID = kFlaw == Flaw::inconsistent ? kUniqueID + loadCounter() : kUniqueID;
    effect.version = 1;
    effect.processReplacing = replacingEntry;
    if (kFlaw != Flaw::noeditor)
        editor = new TestEditor(*this);
}

TestPlugin::~TestPlugin()
{
    // Deleted in the body, while the members still exist: the editor's destructor calls close,
    // which reads meterActive and meter of this object.
    delete editor;
    effect.object = nullptr;
}

bool TestPlugin::editorOpen() const { return editor && editor->isOpen(); }

VstIntPtr TestPlugin::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    return host ? host(&effect, opcode, index, value, nullptr, opt) : 0;
}

VstIntPtr VSTCALLBACK TestPlugin::dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                                float opt)
{
    TestPlugin* plugin = self(e);
    if (!plugin)
        return 0;
    // Handled before dispatch because it deletes the instance. Nothing after this may touch the
    // plug-in or its record, so the answer comes from this static function.
    if (opcode == effClose) {
        delete plugin;
        if (kFlaw == Flaw::closecrash) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        return 1;
    }
    return plugin->dispatch(opcode, index, value, ptr, opt);
}

// The older process call adds to what the outputs already hold; replacingEntry overwrites them.
// Both share one loop.
void VSTCALLBACK TestPlugin::processEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (TestPlugin* plugin = self(e))
        plugin->process(inputs, outputs, frames, true);
}

void VSTCALLBACK TestPlugin::replacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (TestPlugin* plugin = self(e))
        plugin->process(inputs, outputs, frames, false);
}

void VSTCALLBACK TestPlugin::setParameterEntry(AEffect* e, VstInt32 index, float value)
{
    if (TestPlugin* plugin = self(e))
        plugin->setParameter(index, value);
}

float VSTCALLBACK TestPlugin::getParameterEntry(AEffect* e, VstInt32 index)
{
    TestPlugin* plugin = self(e);
    // The range is checked here because parameter() indexes the array directly.
    return plugin && index >= 0 && index < kNumParams ? plugin->parameter(index) : 0.0f;
}

VstIntPtr TestPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case effSetSampleRate:
        sampleRate = opt;
        return 0;
    case effSetBlockSize:
        blockSize = static_cast<VstInt32>(value);
        return 0;
    case effMainsChanged:
        if (kFlaw == Flaw::gesture && value) {
            callHost(audioMasterBeginEdit, 1);
            callHost(audioMasterAutomate, 1, 0, 0.25f);
            callHost(audioMasterEndEdit, 1);
            callHost(audioMasterIdle);
        }
        return 0;
    case effGetProgramName:
        // 24 characters and the null. The stored name may have 31, so a longer one comes back cut
        // to 24.
        copy(ptr, programName, 25);
        return 0;
    case effSetProgramName:
        // copy checks just its destination, so a null source has to be caught here.
        if (ptr)
            copy(programName, static_cast<const char*>(ptr), sizeof programName);
        return 0;
    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay:
        // parameterText relies on this check of pointer and index.
        if (ptr && index >= 0 && index < kNumParams)
            parameterText(opcode, index, static_cast<char*>(ptr));
        return 0;
    case effGetEffectName:
        if (kFlaw == Flaw::overflow && ptr) {
            std::strcpy(static_cast<char*>(ptr), "Test plug-in with a name far too long for it"); // 44 + 1 > 33
            return 1;
        }
        copy(ptr, "Test plug-in", 33);
        return ptr ? 1 : 0;
    case effGetVendorString:
        if (kFlaw == Flaw::crash) {
            std::strcpy(static_cast<char*>(ptr), "Flickwise tests"); // no null check: the flaw
            return 1;
        }
        copy(ptr, "Flickwise tests", 65);
        return ptr ? 1 : 0;
    case effGetProductString:
        copy(ptr, "flickhost test plug-in", 65);
        return ptr ? 1 : 0;
    case effGetVendorVersion:
        return 1;
    case effGetVstVersion:
        return 2400;
    case effCanDo:
        // 1 means yes and -1 no; a null question also gets -1.
        return ptr && std::strcmp(static_cast<const char*>(ptr), "2in2out") == 0 ? 1 : -1;
    case effGetNumMidiInputChannels:
        while (kFlaw == Flaw::hang)
            Sleep(100);
        return 0;
    case effEditGetRect:
        // The rectangle is a member of the editor, so the host can ask for it before opening and
        // keep the pointer while the instance lives.
        if (!ptr || !editor)
            return 0;
        *static_cast<ERect**>(ptr) = editor->rect();
        return 1;
    case effEditOpen:
        return editor && editor->open(static_cast<HWND>(ptr)) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    default:
        return 0;
    }
}

void TestPlugin::parameterText(VstInt32 opcode, VstInt32 index, char* text)
{
    if (opcode == effGetParamName) {
        const bool tooLong = kFlaw == Flaw::overflow && index == 0;
        std::strcpy(text, tooLong ? "gain-parameter" : kNames[index]);
    } else if (opcode == effGetParamLabel) {
        std::strcpy(text, kLabels[index]);
    } else {
        const float shown = kFlaw == Flaw::history && index == 0 ? previousGain : parameter(index);
        // Nine bytes are 8 characters and the null: 0.5 becomes "0.500", and a longer number is
        // cut instead of running on.
        std::snprintf(text, 9, "%.3f", static_cast<double>(shown));
    }
}

void TestPlugin::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    // Taken before the store below, so it holds the gain from before this change.
    if (index == 0)
        previousGain = parameter(0);
    if (kFlaw == Flaw::quantize)
        value = std::round(value * 64.0f) / 64.0f;
    if (kFlaw == Flaw::threadlocal && GetCurrentThreadId() != ownerThread) {
        [[maybe_unused]] thread_local float stray[kNumParams];
        stray[index] = value;
        return;
    }
    // Relaxed order is enough: each parameter stands alone and no other data is published through
    // it.
    parameters[index].store(value, std::memory_order_relaxed);
    if (kFlaw == Flaw::race && index == 0) {
        // The table is torn down before it is rebuilt, while processing may read it.
        for (float& gain : gainTable)
            gain = std::numeric_limits<float>::quiet_NaN();
        for (size_t i = 0; i < 256; ++i)
            gainTable[i] = static_cast<float>(std::pow(1.0001, static_cast<double>(i % 3)));
    }
    // The host gets the value as it was stored, and just while the window is open.
    if (kFlaw == Flaw::editorecho && editorOpen())
        callHost(audioMasterAutomate, index, 0, value);
    if (editor)
        editor->parameterChanged();
}

float TestPlugin::gainAt(VstInt32 frame)
{
    // Read anew for each frame, so a change in the middle of a block takes effect at the next
    // frame. 0.5 gives a factor of 1.
    float gain = parameter(0) * 2.0f;
    if (kFlaw == Flaw::race)
        gain *= gainTable[frame & 255];
    if (kFlaw == Flaw::nan && sampleRate > 50000.0f)
        gain = std::numeric_limits<float>::quiet_NaN();
    return gain;
}

void TestPlugin::process(float** inputs, float** outputs, VstInt32 frames, bool accumulate)
{
    // An empty vector allocates nothing, so the other variants process without touching the heap.
    // The resize asks for at least one element, so that even a block of no frames allocates.
    std::vector<float> scratch;
    if (kFlaw == Flaw::alloc)
        scratch.resize(static_cast<size_t>(frames > 0 ? frames : 1));
    void* heap = kFlaw == Flaw::heapalloc ? HeapAlloc(GetProcessHeap(), 0, 64) : nullptr;
    float peak = 0.0f;
    for (VstInt32 i = 0; i < frames; ++i) {
        const float gain = gainAt(i);
        float dither = 0.0f;
        if (kFlaw == Flaw::sharedstate) {
            sharedDither = sharedDither * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly, and the scale keeps the noise
            // below 1.7e-5.
            dither = static_cast<float>(sharedDither >> 8) * 1e-12f;
        }
        for (int ch = 0; ch < 2; ++ch) {
            // The input sample is read before the output at the same place is written, so a
            // channel may be processed in its own buffer.
            const float y = inputs[ch][i] * gain + dither;
            outputs[ch][i] = accumulate ? outputs[ch][i] + y : y;
            // fmax ignores a NaN operand, so the peak stays a number even if a sample is not.
            peak = std::fmax(peak, std::fabs(y));
        }
    }
    if (kFlaw == Flaw::overrun && frames > blockSize)
        for (int ch = 0; ch < 2; ++ch)
            outputs[ch][frames] = 0.0f;
    if (meterActive.load())
        meter.load()[0] = peak; // editorrace: the meter may not exist yet
    if (heap)
        HeapFree(GetProcessHeap(), 0, heap);
}

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host)
{
    // The host is asked for its version with a null effect because no record exists yet. An answer
    // of 0 refuses the load.
    if (kFlaw == Flaw::nullmain || !host || !host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f))
        return nullptr;
    auto* plugin = new (std::nothrow) TestPlugin(host);
    return plugin ? plugin->record() : nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID)
{
    // Windows runs this before the host can call an export, so the handle is set by the time an
    // editor names its class and creates its window.
    testPluginModule = instance;
    return TRUE;
}
