// entry, load-cold, load-warm: the plug-in loads, and every load and every
// instance shows the same record and gives the same answers.
#include "Check.h"
#include "CheckSubject.h"
#include "CrashGuard.h"
#include "tools/flickhost/host/CommonCapabilities.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// A host reads these from the record at once, before effOpen.
std::string recordFingerprint(const AEffect& e)
{
    // Copied as bits, so the comparison is exact and does not depend on how a float is printed.
    uint32_t ratio;
    std::memcpy(&ratio, &e.ioRatio, sizeof ratio);
    char text[512];
    // The function pointers appear only as set or null, because their addresses may differ from
    // one load to the next.
    std::snprintf(text, sizeof text,
                  "magic 0x%08lX\nnumPrograms %ld\nnumParams %ld\nnumInputs %ld\nnumOutputs %ld\nflags %ld\n"
                  "uniqueID 0x%08lX\nversion %ld\ninitialDelay %ld\nioRatio 0x%08lX\nprocess %s\n"
                  "processReplacing %s\nprocessDoubleReplacing %s\n",
                  static_cast<unsigned long>(static_cast<uint32_t>(e.magic)), static_cast<long>(e.numPrograms),
                  static_cast<long>(e.numParams), static_cast<long>(e.numInputs), static_cast<long>(e.numOutputs),
                  static_cast<long>(e.flags), static_cast<unsigned long>(static_cast<uint32_t>(e.uniqueID)),
                  static_cast<long>(e.version), static_cast<long>(e.initialDelay), static_cast<unsigned long>(ratio),
                  e.process ? "set" : "null", e.processReplacing ? "set" : "null",
                  e.processDoubleReplacing ? "set" : "null");
    return text;
}

// Asks for at most 64 pins, which bounds the work when the record claims an absurd count.
std::string pins(const PluginInstance& plugin, VstInt32 opcode, VstInt32 count, const char* title)
{
    std::string text;
    for (VstInt32 i = 0; i < count && i < 64; ++i) {
        // Zeroed for each pin, so a plug-in that fills in nothing gives the same empty text each
        // time instead of leftover stack bytes.
        VstPinProperties pin{};
        const VstIntPtr answer = plugin.dispatch(opcode, i, 0, &pin);
        // The labels come from the plug-in and may lack a terminator; %s would then read past
        // them.
        pin.label[sizeof pin.label - 1] = 0;
        pin.shortLabel[sizeof pin.shortLabel - 1] = 0;
        char line[200];
        std::snprintf(line, sizeof line, "%s %ld: %ld '%s' '%s' flags %ld\n", title, static_cast<long>(i),
                      static_cast<long>(answer), pin.label, pin.shortLabel, static_cast<long>(pin.flags));
        text += line;
    }
    return text;
}

// What the host learns by asking, after effOpen.
std::string answerFingerprint(const PluginInstance& plugin)
{
    std::string text;
    text += "effect name '" + plugin.text(effGetEffectName) + "'\n";
    text += "vendor '" + plugin.text(effGetVendorString) + "'\n";
    text += "product '" + plugin.text(effGetProductString) + "'\n";
    text += "vendor version " + std::to_string(plugin.dispatch(effGetVendorVersion)) + "\n";
    text += "VST version " + std::to_string(plugin.dispatch(effGetVstVersion)) + "\n";
    text += "category " + std::to_string(plugin.dispatch(effGetPlugCategory)) + "\n";
    text += "tail size " + std::to_string(plugin.dispatch(effGetTailSize)) + "\n";
    text += CheckSubject::parameterState(plugin);
    text += pins(plugin, effGetInputProperties, plugin.effect()->numInputs, "input");
    text += pins(plugin, effGetOutputProperties, plugin.effect()->numOutputs, "output");
    for (const char* capability : kCommonCapabilities) {
        // The request is passed as a writable pointer, so each name is copied first. A capability
        // name may have at most 63 characters to fit.
        char request[64];
        std::strcpy(request, capability);
        text += std::string("canDo ") + capability + " " + std::to_string(plugin.dispatch(effCanDo, 0, 0, request)) +
                "\n";
    }
    return text;
}

// Needs an instance that has not been opened yet: the record is captured first, as effOpen may
// change it, and effOpen is sent here.
std::string fingerprint(PluginInstance& plugin)
{
    const std::string record = recordFingerprint(*plugin.effect());
    plugin.dispatch(effOpen);
    return record + answerFingerprint(plugin);
}

// "" when equal, else the first line that differs.
std::string difference(const std::string& reference, const std::string& now)
{
    std::istringstream a(reference), b(now);
    std::string lineA, lineB;
    while (true) {
        // Both texts advance before either is tested, which keeps the lines in step. A changed
        // count reads "'numParams 8' became 'numParams 9'"; a text that ends early shows as
        // (nothing).
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || lineA != lineB)
            return "'" + (moreA ? lineA : std::string("(nothing)")) + "' became '" +
                   (moreB ? lineB : std::string("(nothing)")) + "'";
    }
}

// The handle is the module's base address, so it can be looked up as an address even after
// FreeLibrary; it is compared but never read through.
bool stillLoaded(HMODULE module)
{
    HMODULE found = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(module), &found) &&
           found == module;
}

} // namespace

// Judges the record as the entry point returned it, before effOpen.
CheckOutcome checkEntry(const CheckContext& context)
{
    CrashGuard::setContext("loading the module");
    CheckSubject subject(context.plugin);
    CrashGuard::setContext("calling %s", subject.module().entryName());
    std::unique_ptr<PluginInstance> plugin = subject.rawInstance();
    const AEffect& e = *plugin->effect();
    // Written ahead of any verdict, so the reader of the output learns about the editor even when
    // this check fails.
    CrashGuard::writeLine(e.flags & effFlagsHasEditor ? "info editor=1" : "info editor=0");
    std::vector<std::string> faults;
    if (e.numParams < 0 || e.numPrograms < 0 || e.numInputs < 0 || e.numOutputs < 0)
        faults.push_back("negative counts in the record");
    // A host that trusts the flag would call through the null pointer.
    if ((e.flags & effFlagsCanReplacing) && !e.processReplacing)
        faults.push_back("effFlagsCanReplacing is set but processReplacing is null");
    if ((e.flags & effFlagsCanDoubleReplacing) && !e.processDoubleReplacing)
        faults.push_back("effFlagsCanDoubleReplacing is set but processDoubleReplacing is null");
    if (!e.processReplacing && !e.process)
        faults.push_back("the record has no processing function");
    CrashGuard::setContext("effOpen and effClose");
    // Opened and closed even when the record has faults, so a crash in either call still shows up.
    plugin->dispatch(effOpen);
    plugin->close();
    // All faults are collected, but only the first is reported.
    if (!faults.empty())
        return CheckOutcome::fail(faults.front());
    char text[200];
    // The ID is shown as four characters, highest byte first: 0x41424344 gives 'ABCD'.
    const uint32_t id = static_cast<uint32_t>(e.uniqueID);
    std::snprintf(text, sizeof text,
                  "%s gives '%c%c%c%c': %ld parameter(s), %ld program(s), %ld in / %ld out, flags %ld%s",
                  subject.module().entryName(), static_cast<int>(id >> 24 & 0xFF), static_cast<int>(id >> 16 & 0xFF),
                  static_cast<int>(id >> 8 & 0xFF), static_cast<int>(id & 0xFF), static_cast<long>(e.numParams),
                  static_cast<long>(e.numPrograms), static_cast<long>(e.numInputs), static_cast<long>(e.numOutputs),
                  static_cast<long>(e.flags), e.flags & effFlagsHasEditor ? ", has an editor" : ", no editor");
    return CheckOutcome::pass(text);
}

// Loads and unloads the module in every round and compares each fingerprint with that of the
// first. The CheckSubject constructor makes an instance of its own, so each round calls the entry
// point twice.
CheckOutcome checkLoadCold(const CheckContext& context)
{
    const int rounds = context.rounds(100);
    std::string reference;
    int stayedLoaded = 0;
    for (int round = 1; round <= rounds; ++round) {
        CrashGuard::setContext("cold load %d of %d", round, rounds);
        CheckSubject subject(context.plugin);
        std::unique_ptr<PluginInstance> plugin = subject.rawInstance();
        const std::string now = fingerprint(*plugin);
        // The instance has to go before the module, since its functions live in the module's code.
        plugin.reset();
        // Fetched before the unload, while the subject still holds the module.
        const HMODULE module = subject.module().handle();
        subject.unload();
        stayedLoaded += stillLoaded(module);
        // Round 1 becomes the reference and then matches itself.
        if (round == 1)
            reference = now;
        const std::string change = difference(reference, now);
        if (!change.empty())
            return CheckOutcome::fail("load " + std::to_string(round) + ": " + change);
    }
    std::string text = std::to_string(rounds) +
                       " loads and unloads of the module: the same record and answers each time";
    // Staying in memory is mentioned but does not fail the check.
    if (stayedLoaded)
        text += " (the module stayed in memory after FreeLibrary " + std::to_string(stayedLoaded) + " times)";
    return CheckOutcome::pass(text);
}

// Loads the module once and makes a new instance per round, so anything one instance leaves in the
// module's globals can show in the answers of the next.
CheckOutcome checkLoadWarm(const CheckContext& context)
{
    const int rounds = context.rounds(100);
    CrashGuard::setContext("loading the module");
    CheckSubject subject(context.plugin);
    std::string reference;
    for (int round = 1; round <= rounds; ++round) {
        CrashGuard::setContext("warm instance %d of %d", round, rounds);
        std::unique_ptr<PluginInstance> plugin = subject.rawInstance();
        const std::string now = fingerprint(*plugin);
        if (round == 1)
            reference = now;
        std::string change = difference(reference, now);
        // Every tenth round a second instance lives beside the first, as in a host's project.
        if (change.empty() && round % 10 == 0) {
            std::unique_ptr<PluginInstance> second = subject.rawInstance();
            // The first instance is still open here, and the second must give the same answers as
            // the very first one did. This happens in rounds 10, 20, 30 and so on.
            change = difference(reference, fingerprint(*second));
            if (!change.empty())
                change = "(a second instance beside it) " + change;
        }
        if (!change.empty())
            return CheckOutcome::fail("instance " + std::to_string(round) + ": " + change);
    }
    return CheckOutcome::pass(std::to_string(rounds) +
                              " instances from one load, some side by side: the same record and answers each time");
}
