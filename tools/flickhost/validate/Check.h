// The checks of flickhost validate. Each runs in a process of its own (see
// Validator), gets the plug-in's path, the seed and the run length, and ends
// with one outcome. Helpers may throw CheckFailure to end a check as failed.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct CheckContext {
    std::string plugin;
    uint32_t seed = 1;
    bool quick = false;

    // A seed of its own for each check, so that selecting checks changes nothing.
    uint32_t seedFor(const char* check) const;
    // The full count, or a fifth of it (at least one) with --quick.
    int rounds(int full) const { return quick ? (full / 5 > 0 ? full / 5 : 1) : full; }
};

enum class CheckStatus { passed, failed, skipped };

struct CheckOutcome {
    CheckStatus status;
    std::string text;

    static CheckOutcome pass(std::string text) { return {CheckStatus::passed, std::move(text)}; }
    static CheckOutcome fail(std::string text) { return {CheckStatus::failed, std::move(text)}; }
    static CheckOutcome skip(std::string text) { return {CheckStatus::skipped, std::move(text)}; }
};

class CheckFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CheckFunction = CheckOutcome (*)(const CheckContext& context);

struct CheckSpec {
    const char* name;
    CheckFunction run;
    bool needsEditor;
    int timeoutSeconds;
};

CheckOutcome checkEntry(const CheckContext& context);
CheckOutcome checkLoadCold(const CheckContext& context);
CheckOutcome checkLoadWarm(const CheckContext& context);
CheckOutcome checkOpcodesNull(const CheckContext& context);
CheckOutcome checkOpcodesBuffer(const CheckContext& context);
CheckOutcome checkParameterFuzz(const CheckContext& context);
CheckOutcome checkParameterRoundTrip(const CheckContext& context);
CheckOutcome checkProcess44100(const CheckContext& context);
CheckOutcome checkProcess48000(const CheckContext& context);
CheckOutcome checkProcess96000(const CheckContext& context);
CheckOutcome checkDeterministicReset(const CheckContext& context);
CheckOutcome checkParameterThread(const CheckContext& context);
CheckOutcome checkNoAllocation(const CheckContext& context);
CheckOutcome checkEditorOpenCold(const CheckContext& context);
CheckOutcome checkEditorOpenWarm(const CheckContext& context);
CheckOutcome checkEditorOpenTwice(const CheckContext& context);
CheckOutcome checkEditorOpenWhileProcessing(const CheckContext& context);
CheckOutcome checkEditorAutomation(const CheckContext& context);
CheckOutcome checkEditorLocale(const CheckContext& context);
CheckOutcome checkEditorResources(const CheckContext& context);

// In the order they run; "entry" comes first, the editor checks last.
inline constexpr CheckSpec kChecks[] = {
    {"entry", checkEntry, false, 30},
    {"load-cold", checkLoadCold, false, 120},
    {"load-warm", checkLoadWarm, false, 120},
    {"opcodes-null", checkOpcodesNull, false, 60},
    {"opcodes-buffer", checkOpcodesBuffer, false, 60},
    {"param-fuzz", checkParameterFuzz, false, 60},
    {"param-roundtrip", checkParameterRoundTrip, false, 60},
    {"process-44100", checkProcess44100, false, 120},
    {"process-48000", checkProcess48000, false, 120},
    {"process-96000", checkProcess96000, false, 120},
    {"reset", checkDeterministicReset, false, 120},
    {"param-thread", checkParameterThread, false, 60},
    {"no-alloc", checkNoAllocation, false, 60},
    {"editor-open-cold", checkEditorOpenCold, true, 60},
    {"editor-open-warm", checkEditorOpenWarm, true, 60},
    {"editor-open-twice", checkEditorOpenTwice, true, 60},
    {"editor-open-processing", checkEditorOpenWhileProcessing, true, 60},
    {"editor-automation", checkEditorAutomation, true, 60},
    {"editor-locale", checkEditorLocale, true, 60},
    {"editor-resources", checkEditorResources, true, 180},
};
