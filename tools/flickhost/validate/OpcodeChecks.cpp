// opcodes-null, opcodes-buffer: every dispatcher opcode from 0 to 80, first with
// ptr null, then with a guarded buffer laid out as the request expects.
// effClose (it ends the instance) and effEditOpen (ptr must be a real parent
// window; the editor checks cover it) are left out.
#include "Check.h"
#include "CheckSubject.h"
#include "CrashGuard.h"
#include "tools/flickhost/probes/GuardedBuffer.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// One past the last opcode of VST 2.4, so that an unknown request is tried too.
constexpr VstInt32 kLastOpcode = effGetNumMidiOutputChannels + 1;

constexpr const char* kOpcodeNames[] = {
#define VST_OPCODE_NAME(name) #name,
    VST_EFFECT_OPCODES(VST_OPCODE_NAME)
#undef VST_OPCODE_NAME
};
static_assert(std::size(kOpcodeNames) == kLastOpcode, "a name for every opcode but the unknown one");

std::string opcodeName(VstInt32 opcode)
{
    return opcode < kLastOpcode ? kOpcodeNames[opcode] : "(opcode " + std::to_string(opcode) + ")";
}

// A text's buffer: the interface's limit and the terminating zero.
constexpr size_t textBuffer(VstInt32 limit) { return static_cast<size_t>(limit) + 1; }

// What a request does with its buffer.
enum class Use {
    none, // nothing: the plug-in must not write
    textOut, // writes a zero-terminated text of at most limit bytes
    recordOut, // fills a record of limit bytes
    pointerOut, // stores one pointer
    input, // reads what the host passed: the plug-in must not write
    any, // reads and writes a record of its own kind: only the page guard applies
};

enum class Index { none, parameter, program, input, output };

struct Request {
    Use use = Use::none;
    size_t limit = 0;
    Index index = Index::none;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool valueIsBuffer = false; // the request takes a second record through value
};

Request requestFor(VstInt32 opcode)
{
    switch (opcode) {
    case effSetProgramName:
    case effSetChunk:
    case effProcessEvents:
    case effCanDo:
    case effBeginLoadBank:
    case effBeginLoadProgram:
        return {Use::input};
    case effGetProgramName:
        return {Use::textOut, textBuffer(kVstMaxProgNameLen)};
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return {Use::textOut, textBuffer(kVstMaxParamStrLen), Index::parameter};
    case effSetSampleRate:
        return {Use::none, 0, Index::none, 0, 44100.0f};
    case effSetBlockSize:
        return {Use::none, 0, Index::none, 512};
    case effEditGetRect:
    case effGetChunk:
        return {Use::pointerOut, sizeof(void*)};
    case effCanBeAutomated:
        return {Use::none, 0, Index::parameter};
    case effString2Parameter:
        return {Use::input, 0, Index::parameter};
    case effGetProgramNameIndexed:
        return {Use::textOut, textBuffer(kVstMaxProgNameLen), Index::program};
    case effGetInputProperties:
        return {Use::recordOut, sizeof(VstPinProperties), Index::input};
    case effGetOutputProperties:
        return {Use::recordOut, sizeof(VstPinProperties), Index::output};
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effVendorSpecific:
        return {Use::any};
    case effSetSpeakerArrangement:
        return {Use::input, 0, Index::none, 0, 0.0f, true};
    case effGetEffectName:
        return {Use::textOut, textBuffer(kVstMaxEffectNameLen)};
    case effGetErrorText:
        return {Use::textOut, textBuffer(kVstMaxErrorTextLen)};
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin:
        return {Use::textOut, textBuffer(kVstMaxProductStrLen)};
    case effGetParameterProperties:
        return {Use::recordOut, 152, Index::parameter};
    case effEditKeyDown:
    case effEditKeyUp:
        return {Use::none, 0, Index::none, 0, 0.0f};
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiKeyName:
        return {Use::recordOut, 80};
    case effGetMidiProgramCategory:
        return {Use::recordOut, 76};
    case effGetSpeakerArrangement:
        return {Use::pointerOut, sizeof(void*), Index::none, 0, 0.0f, true};
    default:
        return {};
    }
}

bool skipped(VstInt32 opcode) { return opcode == effClose || opcode == effEditOpen; }

// The indices a request is tried with: 0, and for indexed requests also -1, one past the end and 1000.
std::vector<VstInt32> indicesFor(const Request& request, const AEffect& effect, bool all)
{
    VstInt32 count = 0;
    switch (request.index) {
    case Index::parameter:
        count = effect.numParams;
        break;
    case Index::program:
        count = effect.numPrograms;
        break;
    case Index::input:
        count = effect.numInputs;
        break;
    case Index::output:
        count = effect.numOutputs;
        break;
    default:
        return {0};
    }
    return all ? std::vector<VstInt32>{0, -1, count, 1000} : std::vector<VstInt32>{0, -1};
}

unsigned char markerFor(Use use)
{
    // Records may hold inputs (a program index, a count): zeros keep them harmless.
    return use == Use::textOut || use == Use::pointerOut || use == Use::none ? 0xA5 : 0x00;
}

std::string faultOf(const GuardedBuffer& buffer, const Request& request)
{
    switch (request.use) {
    case Use::textOut:
        return buffer.textFault(request.limit);
    case Use::recordOut:
    case Use::pointerOut:
        return buffer.overrun(request.limit);
    case Use::none:
        return buffer.writtenEnd() ? "wrote into a buffer this request does not hand out" : "";
    case Use::input:
        return buffer.writtenEnd() ? "wrote into the data the host passed in" : "";
    default:
        return "";
    }
}

} // namespace

CheckOutcome checkOpcodesNull(const CheckContext& context)
{
    CheckSubject subject(context.plugin);
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    int calls = 0;
    for (VstInt32 opcode = 0; opcode <= kLastOpcode; ++opcode) {
        if (skipped(opcode))
            continue;
        const Request request = requestFor(opcode);
        for (VstInt32 index : indicesFor(request, *plugin->effect(), false)) {
            CrashGuard::setContext("%s (%ld), index %ld, ptr null", opcodeName(opcode).c_str(),
                                   static_cast<long>(opcode), static_cast<long>(index));
            plugin->dispatch(opcode, index, request.valueIsBuffer ? 0 : request.value, nullptr, request.opt);
            ++calls;
        }
    }
    CrashGuard::setContext("effClose after the opcodes");
    plugin->close();
    return CheckOutcome::pass(std::to_string(calls) + " requests, opcodes 0 to 80 (not effClose, effEditOpen) "
                                                      "with ptr null: no crash");
}

CheckOutcome checkOpcodesBuffer(const CheckContext& context)
{
    CheckSubject subject(context.plugin);
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    std::vector<std::string> faults;
    int calls = 0;
    for (VstInt32 opcode = 0; opcode <= kLastOpcode; ++opcode) {
        if (skipped(opcode))
            continue;
        const Request request = requestFor(opcode);
        for (VstInt32 index : indicesFor(request, *plugin->effect(), true)) {
            GuardedBuffer buffer(4096), second(4096);
            buffer.fill(markerFor(request.use));
            second.fill(markerFor(request.use));
            const VstIntPtr value = request.valueIsBuffer ? reinterpret_cast<VstIntPtr>(second.data()) : request.value;
            CrashGuard::setContext("%s (%ld), index %ld, guarded buffer", opcodeName(opcode).c_str(),
                                   static_cast<long>(opcode), static_cast<long>(index));
            plugin->dispatch(opcode, index, value, buffer.data(), request.opt);
            ++calls;
            std::string fault = faultOf(buffer, request);
            if (fault.empty() && request.valueIsBuffer)
                fault = faultOf(second, request);
            if (!fault.empty())
                faults.push_back(opcodeName(opcode) + " (" + std::to_string(opcode) + "), index " +
                                 std::to_string(index) + ": " + fault);
        }
    }
    CrashGuard::setContext("effClose after the opcodes");
    plugin->close();
    if (!faults.empty()) {
        std::string text = std::to_string(faults.size()) + (faults.size() == 1 ? " fault: " : " faults: ");
        for (size_t i = 0; i < faults.size() && i < 3; ++i)
            text += (i ? "; " : "") + faults[i];
        return CheckOutcome::fail(text + (faults.size() > 3 ? "; ..." : ""));
    }
    return CheckOutcome::pass(std::to_string(calls) + " requests with guarded buffers: no write past the "
                                                      "guard, texts printable, terminated and within length");
}
