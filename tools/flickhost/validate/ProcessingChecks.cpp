// process-44100/48000/96000, reset, param-thread, no-alloc: what the audio
// thread sees. Blocks run through every way of processing the plug-in offers.
#include "Check.h"
#include "CheckSubject.h"
#include "CrashGuard.h"
#include "TestSignal.h"
#include "tools/flickhost/host/BlockProcessor.h"
#include "tools/flickhost/probes/AllocationCounter.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace {

// The block size processAt gives the instance. randomBlock goes past it on purpose, while
// makeSchedule and checkNoAllocation stay within it.
constexpr int kAnnouncedBlock = 512;

// A mode other than these two counts as float. processAt splits its phases by this, and
// checkNoAllocation uses it to prefer the float modes.
bool isDouble(ProcessMode mode)
{
    return mode == ProcessMode::doubleReplacing || mode == ProcessMode::doubleReplacingInPlace;
}

// Mostly within the announced size, often past it, and now and then the extremes.
int randomBlock(std::mt19937& random, int index)
{
    // The index counts from the start of a phase, so each phase opens with a single frame and then
    // the largest block the processor takes.
    if (index == 0)
        return 1;
    if (index == 1)
        return BlockProcessor::kCapacity;
    // Six draws in ten give 1 to 512 frames, the other four 513 up to and including kCapacity.
    const unsigned pick = random() % 10;
    if (pick < 6)
        return 1 + static_cast<int>(random() % kAnnouncedBlock);
    return kAnnouncedBlock + 1 + static_cast<int>(random() % (BlockProcessor::kCapacity - kAnnouncedBlock));
}

void randomParameterChange(const PluginInstance& plugin, std::mt19937& random)
{
    const VstInt32 count = plugin.effect()->numParams;
    // Without parameters there is nothing to change, and the remainder below would divide by zero.
    if (count > 0)
        plugin.setParameter(static_cast<VstInt32>(random() % static_cast<unsigned>(count)),
                            std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
}

// Makes at least one channel, so a plug-in without inputs still gets a signal to pass along.
std::vector<std::vector<float>> signalFor(const PluginInstance& plugin, size_t frames, double rate, uint32_t seed)
{
    return TestSignal::make(std::max(plugin.effect()->numInputs, 1), frames, rate, seed);
}

std::string modeList(const std::vector<ProcessMode>& modes)
{
    std::string text;
    for (ProcessMode mode : modes)
        text += (text.empty() ? "" : ", ") + std::string(BlockProcessor::describe(mode));
    return text;
}

// Runs one signal through the plug-in in random blocks, first in the float modes and then in the
// double ones. Each phase has its own resume and suspend, and the first fault ends the check.
CheckOutcome processAt(const CheckContext& context, float rate)
{
    // The name also picks the seed, so each rate has its own sequence of blocks and changes, and
    // it is the same on each run with the same context.
    const std::string name = "process-" + std::to_string(static_cast<int>(rate));
    std::mt19937 random(context.seedFor(name.c_str()));
    CheckSubject subject(context.plugin);
    std::unique_ptr<PluginInstance> plugin = subject.instance(rate, kAnnouncedBlock);
    BlockProcessor processor(*plugin);
    if (processor.modes().empty())
        return CheckOutcome::fail("the plug-in offers no way to process");
    // One second of signal when quick, otherwise four: 176400 frames at 44100.
    const size_t total = static_cast<size_t>(rate) * (context.quick ? 1 : 4);
    const std::vector<std::vector<float>> signal = signalFor(*plugin, total, rate, random());
    // One precision per session, as hosts do: float, then double after effSetProcessPrecision.
    std::vector<std::vector<ProcessMode>> phases;
    // A precision without modes adds no phase, so a plug-in with float modes only spends the whole
    // signal on them.
    for (const bool doublePhase : {false, true}) {
        std::vector<ProcessMode> modes;
        for (ProcessMode mode : processor.modes())
            if (isDouble(mode) == doublePhase)
                modes.push_back(mode);
        if (!modes.empty())
            phases.push_back(modes);
    }
    int blocks = 0;
    size_t offset = 0;
    for (size_t phase = 0; phase < phases.size(); ++phase) {
        const std::vector<ProcessMode>& modes = phases[phase];
        const bool doublePhase = isDouble(modes.front());
        CrashGuard::setContext("%s: resume for %s precision", name.c_str(), doublePhase ? "double" : "float");
        // The precision is set before resume and, from the second phase on, after the suspend that
        // closed the one before, so it doesn't change while processing is on.
        plugin->dispatch(effSetProcessPrecision, 0, doublePhase ? 1 : 0);
        plugin->resume();
        // Splits the signal evenly: with 176400 frames and two phases the first ends at 88200 and
        // the second at 176400. The offset isn't reset, so the second goes on where the first
        // stopped.
        const size_t end = total * (phase + 1) / phases.size();
        // blocks counts through all phases for the reports; inPhase starts again, which brings
        // back the two opening sizes and the first mode.
        for (int inPhase = 0; offset < end; ++blocks, ++inPhase) {
            // The last block of a phase is cut to what is left, so the phase ends exactly at its
            // boundary.
            const int frames = static_cast<int>(std::min<size_t>(randomBlock(random, inPhase), end - offset));
            const ProcessMode mode = modes[static_cast<size_t>(inPhase) % modes.size()];
            // Blocks 8, 16, 24 and so on follow a parameter change.
            if (blocks % 8 == 7)
                randomParameterChange(*plugin, random);
            CrashGuard::setContext("%s: %s, block %d of %d frames", name.c_str(), BlockProcessor::describe(mode),
                                   blocks + 1, frames);
            const std::string fault = processor.run(mode, signal, offset, frames);
            if (!fault.empty())
                return CheckOutcome::fail(std::string(BlockProcessor::describe(mode)) + ", block " +
                                          std::to_string(blocks + 1) + ": " + fault);
            offset += static_cast<size_t>(frames);
        }
        plugin->suspend();
    }
    return CheckOutcome::pass(std::to_string(blocks) + " blocks of 1 to 4096 frames (512 announced) through " +
                              modeList(processor.modes()) + ": finite, nothing written out of bounds");
}

// Block sizes and parameter changes decided once, so that two instances get the very same calls.
struct Schedule {
    // Sizes of 1 to 512 that add up to the length of the signal.
    std::vector<int> blocks;
    std::vector<std::pair<VstInt32, float>> changes; // before the block of the same index; index -1: none
};

// Draws the whole schedule before either instance runs, so nothing an instance does can shift the
// random sequence.
Schedule makeSchedule(std::mt19937& random, size_t total, VstInt32 parameters)
{
    Schedule schedule;
    size_t done = 0;
    for (int i = 0; done < total; ++i) {
        const int frames = static_cast<int>(std::min<size_t>(1 + random() % kAnnouncedBlock, total - done));
        schedule.blocks.push_back(frames);
        // About one block in three gets a change. Without parameters the test stops at its first
        // half, and the remainder below is not computed.
        const bool change = parameters > 0 && random() % 3 == 0;
        // A value is drawn even when the index is -1; renderSchedule then ignores it.
        schedule.changes.emplace_back(change ? static_cast<VstInt32>(random() % static_cast<unsigned>(parameters)) : -1,
                                      std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
        done += static_cast<size_t>(frames);
    }
    return schedule;
}

// Plays the schedule on an instance of its own and appends what it puts out to output. Returns the
// first fault, or an empty text when all blocks ran.
std::string renderSchedule(const CheckSubject& subject, const Schedule& schedule,
                           const std::vector<std::vector<float>>& signal, std::vector<float>& output, const char* which)
{
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    BlockProcessor processor(*plugin);
    // Both runs take the first mode on the list, so a difference can't come from the way of
    // processing.
    const ProcessMode mode = processor.modes().front();
    plugin->resume();
    size_t offset = 0;
    for (size_t b = 0; b < schedule.blocks.size(); ++b) {
        if (schedule.changes[b].first >= 0)
            plugin->setParameter(schedule.changes[b].first, schedule.changes[b].second);
        CrashGuard::setContext("reset: %s instance, block %zu", which, b + 1);
        const std::string fault = processor.run(mode, signal, offset, schedule.blocks[b]);
        if (!fault.empty())
            return fault;
        // Copied after each block, before the next run reuses the buffers. Samples are stored
        // block by block and channel by channel: with two outputs and blocks of 100 and 50 frames,
        // output holds 100, 100, 50 and 50 samples. An index into it is therefore not a frame
        // number.
        const ProcessBuffers<float>& buffers = processor.floatBuffers();
        for (size_t ch = 0; ch < buffers.outputCount(); ++ch)
            output.insert(output.end(), buffers.output(ch), buffers.output(ch) + schedule.blocks[b]);
        offset += static_cast<size_t>(schedule.blocks[b]);
    }
    plugin->suspend();
    return "";
}

} // namespace

CheckOutcome checkProcess44100(const CheckContext& context) { return processAt(context, 44100.0f); }
CheckOutcome checkProcess48000(const CheckContext& context) { return processAt(context, 48000.0f); }
CheckOutcome checkProcess96000(const CheckContext& context) { return processAt(context, 96000.0f); }

CheckOutcome checkDeterministicReset(const CheckContext& context)
{
    std::mt19937 random(context.seedFor("reset"));
    CheckSubject subject(context.plugin);
    // Half a second at 44100 when quick, otherwise two seconds.
    const size_t total = context.quick ? 22050 : 88200;
    const std::vector<std::vector<float>> signal = TestSignal::make(std::max(subject.rawInstance()->effect()->numInputs,
                                                                             1),
                                                                    total, 44100.0, random());
    const Schedule schedule = makeSchedule(random, total, subject.rawInstance()->effect()->numParams);
    std::vector<float> first, second;
    // The two instances run one after the other, with the same schedule and signal.
    for (auto* run : {&first, &second}) {
        const std::string fault = renderSchedule(subject, schedule, signal, *run, run == &first ? "first" : "second");
        if (!fault.empty())
            return CheckOutcome::fail(fault);
    }
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        // Compares bits, not values: 0.0 against -0.0 counts as a difference, and a NaN with the
        // same bits on both sides does not.
        if (std::memcmp(&first[i], &second[i], sizeof(float)) != 0) {
            char text[160];
            std::snprintf(text, sizeof text, "two fresh instances differ at output sample %zu: %.9g and %.9g", i,
                          static_cast<double>(first[i]), static_cast<double>(second[i]));
            return CheckOutcome::fail(text);
        }
    }
    return CheckOutcome::pass("two fresh instances, " + std::to_string(schedule.blocks.size()) +
                              " blocks with the same input and parameter changes: bit-identical output");
}

CheckOutcome checkParameterThread(const CheckContext& context)
{
    std::mt19937 random(context.seedFor("param-thread"));
    CheckSubject subject(context.plugin);
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    BlockProcessor processor(*plugin);
    const VstInt32 count = plugin->effect()->numParams;
    const std::vector<std::vector<float>> signal = signalFor(*plugin, 44100, 44100.0, random());
    plugin->resume();

    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    // -1 lies outside what the thread draws and so marks a parameter it never reached. The vector
    // has its full size before the thread starts and is not resized afterwards.
    std::vector<float> lastSet(static_cast<size_t>(std::max(count, 0)), -1.0f);
    // The thread gets a seed drawn here and a generator of its own, because a shared mt19937 would
    // be changed from two threads at once.
    std::thread setter([&, seed = random()] {
        std::mt19937 own(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // With no parameters the loop ends at once, before the remainder by count.
        while (!stop.load() && count > 0) {
            const auto index = static_cast<VstInt32>(own() % static_cast<unsigned>(count));
            const float value = unit(own);
            plugin->setParameter(index, value);
            // Only this thread touches lastSet until join; the check reads it afterwards, so it
            // needs no lock.
            lastSet[static_cast<size_t>(index)] = value;
            // After every 64 calls the thread gives up the rest of its time slice, so that it
            // doesn't crowd out the processing on a busy machine.
            if (calls.fetch_add(1) % 64 == 63)
                Sleep(0);
        }
    });
    const DWORD duration = context.quick ? 300 : 1500;
    const DWORD started = GetTickCount();
    int blocks = 0;
    std::string fault;
    CrashGuard::setContext("param-thread: processing while a second thread sets parameters");
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    for (size_t offset = 0; fault.empty() && GetTickCount() - started < duration; ++blocks) {
        // Starts the signal over when no full block is left: 172 blocks of 256 use 44032 of the
        // 44100 frames, and the next one begins at 0 again.
        if (offset + 256 > signal[0].size())
            offset = 0;
        fault = processor.run(processor.modes()[static_cast<size_t>(blocks) % processor.modes().size()], signal, offset,
                              256);
        offset += 256;
    }
    // Reached after a fault too, so the thread is stopped and joined before any return; destroying
    // a thread that is still joinable would end the program.
    stop = true;
    setter.join();
    plugin->suspend();
    if (!fault.empty())
        return CheckOutcome::fail("block " + std::to_string(blocks) + " while parameters changed: " + fault);
    // The last value from the other thread must read as if set here.
    const std::string lost = CheckSubject::lastValuesHeld(*plugin, lastSet, "the other thread last set");
    if (!lost.empty())
        return CheckOutcome::fail(lost);
    return CheckOutcome::pass(std::to_string(calls.load()) + " setParameter calls from a second thread during " +
                              std::to_string(blocks) + " blocks: output finite, last values intact");
}

CheckOutcome checkNoAllocation(const CheckContext& context)
{
    std::mt19937 random(context.seedFor("no-alloc"));
    CheckSubject subject(context.plugin);
    // Tied to the plug-in's module; it counts only between arm and disarm.
    AllocationCounter counter(subject.module().handle());
    std::unique_ptr<PluginInstance> plugin = subject.instance();
    BlockProcessor processor(*plugin);
    const size_t total = context.quick ? 44100 : 176400;
    const std::vector<std::vector<float>> signal = signalFor(*plugin, total, 44100.0, random());
    std::vector<ProcessMode> modes;
    // Float modes are preferred, and the double ones are used only when there are no others.
    for (ProcessMode mode : processor.modes())
        if (!isDouble(mode))
            modes.push_back(mode);
    if (modes.empty())
        modes = processor.modes();
    plugin->resume();
    int calls = 0;
    std::string firstCall;
    for (size_t offset = 0; offset < total; ++calls) {
        const int frames = static_cast<int>(std::min<size_t>(1 + random() % kAnnouncedBlock, total - offset));
        const ProcessMode mode = modes[static_cast<size_t>(calls) % modes.size()];
        // The change comes before the counter is armed, so heap calls made in setParameter are not
        // counted.
        if (calls % 4 == 3)
            randomParameterChange(*plugin, random);
        // Blocks average about 256 frames, so the full 176400 frames take nearly 700 calls and
        // this falls in the first third.
        if (calls == 200) {
            plugin->suspend(); // a host's stop and start, outside the counted calls
            plugin->resume();
        }
        // The counts run on over the whole check, so the sum before a call is needed to see
        // whether this call added to it.
        const long before = counter.allocations() + counter.releases();
        CrashGuard::setContext("no-alloc: %s, call %d of %d frames", BlockProcessor::describe(mode), calls + 1, frames);
        // The processor hands its processing call to this wrapper, which arms the counter just
        // around it; work the processor does before and after stays uncounted.
        processor.run(mode, signal, offset, frames, [&](auto&& call) {
            counter.arm();
            call();
            counter.disarm();
        });
        // Only the first call with a heap use is noted, while the counts go on to the end for the
        // report.
        if (firstCall.empty() && counter.allocations() + counter.releases() > before)
            firstCall = std::string(BlockProcessor::describe(mode)) + ", call " + std::to_string(calls + 1);
        offset += static_cast<size_t>(frames);
    }
    plugin->suspend();
    const std::vector<std::string>& watched = counter.watched();
    if (counter.allocations() + counter.releases() > 0)
        return CheckOutcome::fail(std::to_string(counter.allocations()) + " allocations and " +
                                  std::to_string(counter.releases()) + " releases in " + std::to_string(calls) +
                                  " processing calls; the first, " + counter.firstCall() + ", in " + firstCall);
    // A count of zero says nothing when no import is watched, so this case passes with a text of
    // its own.
    if (watched.empty())
        return CheckOutcome::pass("the module imports none of the heap functions watched here: nothing to count in " +
                                  std::to_string(calls) + " processing calls");
    std::string names;
    // Names at most four imports; with six watched, the text gives four names and ", ...".
    for (size_t i = 0; i < watched.size() && i < 4; ++i)
        names += (i ? ", " : "") + watched[i];
    return CheckOutcome::pass("no heap call in " + std::to_string(calls) + " processing calls (watching " +
                              std::to_string(watched.size()) + " imports: " + names +
                              (watched.size() > 4 ? ", ..." : "") + ")");
}
