// editor-*: the editor as hosts drive it, in a real top-level host window.
// They run only when the plug-in sets effFlagsHasEditor, and need a display.
#include "Check.h"
#include "CheckSubject.h"
#include "CrashGuard.h"
#include "TestSignal.h"
#include "tools/flickhost/host/BlockProcessor.h"
#include "tools/flickhost/host/HostCallback.h"
#include "tools/flickhost/probes/GuiResourceCounter.h"
#include "tools/flickhost/window/HostWindow.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <random>
#include <thread>

namespace {

// Where and how a typical host opens its editor window.
constexpr int kHostX = 100;
constexpr int kHostY = 100;
constexpr HostWindowStyle kHostStyle{"flickhost", false, true};

struct Size {
    int width = 0;
    int height = 0;
};

// The size the editor asks for; hosts ask before effEditOpen to size their window.
bool editorSize(const PluginInstance& plugin, Size& size)
{
    // The plug-in answers with a pointer to its own rectangle, which is only read here and never
    // freed.
    ERect* rect = nullptr;
    if (!plugin.dispatch(effEditGetRect, 0, 0, &rect) || !rect)
        return false;
    size.width = rect->right - rect->left;
    size.height = rect->bottom - rect->top;
    // An empty, reversed or huge rectangle counts as no size. Left 10 and right 410 give a width
    // of 400; swapped they give -400 and fail. The caller's size has been overwritten even then,
    // so it may be used only after true.
    return size.width > 0 && size.height > 0 && size.width <= 8192 && size.height <= 8192;
}

// A host window of the editor's size, or 400 x 300 when it gives none.
HostWindow hostWindowFor(const PluginInstance& plugin)
{
    Size size;
    // Replaces whatever the failed call left behind, for example 0 x 300.
    if (!editorSize(plugin, size))
        size = {400, 300};
    return HostWindow(kHostX, kHostY, size.width, size.height, kHostStyle);
}

// One round is effEditIdle, then the waiting window messages, then an optional pause in
// milliseconds. Without the pump the editor's windows, which belong to this thread, would get no
// posted messages, timers or painting.
void idle(const PluginInstance& plugin, int times, DWORD pause)
{
    for (int i = 0; i < times; ++i) {
        plugin.dispatch(effEditIdle);
        HostWindow::pump();
        if (pause)
            Sleep(pause);
    }
}

// Returns "" or the plug-in's fault. A missing host window is thrown instead, since it says
// nothing about the plug-in.
std::string open(const PluginInstance& plugin, const HostWindow& window, const char* when)
{
    if (!window.get())
        throw CheckFailure("the validator could not create a host window (no display?)");
    CrashGuard::setContext("effEditOpen (%s)", when);
    const VstIntPtr opened = plugin.dispatch(effEditOpen, 0, 0, window.get());
    HostWindow::pump();
    // Both signs must be missing for a fault: an editor that answers 0 but has put a window into
    // the host window passes.
    if (!opened && window.descendants() == 0)
        return std::string("effEditOpen (") + when + ") answered 0 and made no window";
    return "";
}

// Judges only by the windows that remain; the answer to effEditClose is ignored.
std::string close(const PluginInstance& plugin, const HostWindow& window, const char* when)
{
    CrashGuard::setContext("effEditClose (%s)", when);
    plugin.dispatch(effEditClose);
    // Messages posted during the close are handled before the count, so a window that goes away
    // through one of them is not held against the plug-in.
    HostWindow::pump();
    const long left = window.descendants();
    if (left > 0)
        return std::to_string(left) + " window" + (left == 1 ? "" : "s") +
               " left in the host window after effEditClose (" + when + ")";
    return "";
}

// Open, idle for a while, close: "" or the first fault.
std::string cycle(const PluginInstance& plugin, const char* when, int idles = 10)
{
    // Each cycle gets a host window of its own, which lives until the return and so is still there
    // when close counts its descendants. If open reports a fault, effEditClose is not sent.
    HostWindow window = hostWindowFor(plugin);
    std::string fault = open(plugin, window, when);
    if (!fault.empty())
        return fault;
    CrashGuard::setContext("effEditIdle (%s)", when);
    idle(plugin, idles, 5);
    return close(plugin, window, when);
}

// Gives null when the plug-in has no editor, which callers turn into kNoEditor; a plug-in that
// does not load throws CheckFailure.
std::unique_ptr<CheckSubject> subjectWithEditor(const CheckContext& context)
{
    auto subject = std::make_unique<CheckSubject>(context.plugin);
    return subject->hasEditor() ? std::move(subject) : nullptr;
}

// The one skip result that every editor check returns.
const CheckOutcome kNoEditor = CheckOutcome::skip("the plug-in has no editor (effFlagsHasEditor is clear)");

// Processes on its own thread until stopped, and keeps the first fault.
class BackgroundProcessing {
public:
    // Keeps a reference to the plug-in and hands this to the thread, so the instance must outlive
    // this object and the object must stay where it is.
    BackgroundProcessing(const PluginInstance& plugin, uint32_t seed) : plugin(plugin)
    {
        // Resumed before the thread exists, so that the first block already finds the plug-in
        // switched on.
        plugin.resume();
        worker = std::thread([this, seed] {
            BlockProcessor processor(this->plugin);
            // A plug-in without inputs still gets a signal of one channel.
            const auto signal = TestSignal::make(std::max(this->plugin.effect()->numInputs, 1), 44100, 44100.0, seed);
            // Steps through one second of signal in blocks of 256. The offset stays below 43844,
            // so a block ends before sample 44100: after 43776 comes 44032 % 43844 = 188.
            for (size_t offset = 0; !stop.load(); offset = (offset + 256) % (44100 - 256)) {
                const std::string result = processor.run(processor.modes().front(), signal, offset, 256);
                ++blocks;
                // Processing goes on after a fault, to keep up the load on the editor; later
                // faults are dropped.
                if (!result.empty() && fault.empty())
                    fault = result;
            }
        });
    }
    // Covers early returns and exceptions: destroying a std::thread that is still joinable would
    // terminate the process.
    ~BackgroundProcessing() { finish(); }

    // Can be called again: once joined, the thread is no longer joinable and the stored fault is
    // simply returned.
    std::string finish()
    {
        if (worker.joinable()) {
            stop = true;
            // The join comes before suspend, so no block runs on a suspended plug-in, and before
            // the fault is read, which has no lock of its own.
            worker.join();
            plugin.suspend();
        }
        return fault;
    }
    // The counter is atomic, so it can be read while the thread still runs.
    long processed() const { return blocks.load(); }

private:
    const PluginInstance& plugin;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::string fault;
    std::thread worker;
};

// The locale of every C runtime in the process that the plug-in might have changed.
std::string locales()
{
    using SetLocale = char*(__cdecl*)(int, const char*);
    std::string text;
    for (const char* runtime :
         {"msvcrt.dll", "ucrtbase.dll", "msvcr120.dll", "msvcr110.dll", "msvcr100.dll", "msvcr90.dll", "msvcr80.dll"}) {
        // Finds only runtimes that are already in the process; asking does not load one.
        HMODULE module = GetModuleHandleA(runtime);
        const auto setLocale = module ? reinterpret_cast<SetLocale>(
                                            reinterpret_cast<void*>(GetProcAddress(module, "setlocale")))
                                      : nullptr;
        if (!setLocale)
            continue;
        // A null locale asks for the current setting and changes nothing.
        const char* current = setLocale(LC_ALL, nullptr);
        text += std::string(text.empty() ? "" : ", ") + runtime + " '" + (current ? current : "?") + "'";
    }
    char number[16];
    // Shows the decimal sign in effect for this program's own runtime: a locale with a decimal
    // comma would give '0,5'.
    std::snprintf(number, sizeof number, "%.1f", 0.5);
    return text + ", 0.5 prints as '" + number + "'";
}

std::string describeCount(long before, long after) { return std::to_string(before) + " -> " + std::to_string(after); }

} // namespace

// Relies on running in a process where no editor has been opened yet. The editor is opened, idled,
// asked for its size and closed, and the first fault ends the check.
CheckOutcome checkEditorOpenCold(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    Size before;
    // No size before the open is not a fault: the window falls back to 400 x 300 and the pass text
    // mentions it.
    const bool sizedBefore = editorSize(*plugin, before);
    const Size size = sizedBefore ? before : Size{400, 300};
    HostWindow window(kHostX, kHostY, size.width, size.height, kHostStyle);
    std::string fault = open(*plugin, window, "cold");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    CrashGuard::setContext("effEditIdle (cold)");
    idle(*plugin, 10, 5);
    Size after;
    // Once the editor is open the same question has to give a usable size.
    if (!editorSize(*plugin, after))
        return CheckOutcome::fail("effEditGetRect gives no usable size while the editor is open");
    fault = close(*plugin, window, "cold");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    return CheckOutcome::pass("first open in a fresh process: " + std::to_string(after.width) + " x " +
                              std::to_string(after.height) + (sizedBefore ? "" : " (no size before effEditOpen)") +
                              ", window gone after effEditClose");
}

// Repeats the cycle where earlier opens may have left something behind: 1 + 3 times in one
// instance, then 3 times in another while the first still exists. That makes the 7 cycles of the
// pass text.
CheckOutcome checkEditorOpenWarm(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> first = subject->instance();
    std::string fault = cycle(*first, "first instance, first time");
    // Each loop stops at the first fault, so that a later cycle cannot overwrite it.
    for (int i = 0; i < 3 && fault.empty(); ++i)
        fault = cycle(*first, "first instance, again");
    std::unique_ptr<PluginInstance> second = subject->instance();
    for (int i = 0; i < 3 && fault.empty(); ++i)
        fault = cycle(*second, "second instance");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    // Two editors open at once, as with two instances in a host's project.
    HostWindow windowA = hostWindowFor(*first);
    HostWindow windowB = hostWindowFor(*first);
    fault = open(*first, windowA, "two at once");
    if (fault.empty())
        fault = open(*second, windowB, "two at once");
    if (fault.empty()) {
        CrashGuard::setContext("effEditIdle (two at once)");
        // Only the second call pauses, which makes one wait of 5 ms per round for the second
        // editor and none for the first.
        idle(*first, 5, 0);
        idle(*second, 5, 5);
        // The first editor closes while the second is still open, so anything the two share has to
        // survive until the second close.
        fault = close(*first, windowA, "two at once, first");
    }
    if (fault.empty())
        fault = close(*second, windowB, "two at once, second");
    return fault.empty() ? CheckOutcome::pass("7 more open/close cycles in two instances, and both open at once")
                         : CheckOutcome::fail(fault);
}

// Sends the calls out of order, as a careless host might. What the second open does is left to the
// plug-in; it must not crash, leave windows behind or lose the ability to open again.
CheckOutcome checkEditorOpenTwice(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    HostWindow first = hostWindowFor(*plugin);
    HostWindow second = hostWindowFor(*plugin);
    std::string fault = open(*plugin, first, "first");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    idle(*plugin, 3, 5);
    CrashGuard::setContext("a second effEditOpen, into another window, without effEditClose");
    // Dispatched directly instead of through open, because an answer of 0 without a window is
    // acceptable here.
    plugin->dispatch(effEditOpen, 0, 0, second.get());
    HostWindow::pump();
    CrashGuard::setContext("effEditIdle after the second effEditOpen");
    idle(*plugin, 3, 5);
    CrashGuard::setContext("effEditClose after two opens");
    plugin->dispatch(effEditClose);
    HostWindow::pump();
    // The editor may have stayed in the first window or moved to the second, so both are counted.
    const long left = first.descendants() + second.descendants();
    if (left > 0)
        return CheckOutcome::fail(std::to_string(left) + " window(s) left after two effEditOpen and one effEditClose");
    // A full cycle in a third host window shows that the instance has recovered.
    fault = cycle(*plugin, "afterwards");
    return fault.empty() ? CheckOutcome::pass("two effEditOpen without a close, then one effEditClose: no crash, "
                                              "no window left, and the editor opens again")
                         : CheckOutcome::fail(fault);
}

// Runs the editor on this thread while a second thread keeps processing audio in the same
// instance.
CheckOutcome checkEditorOpenWhileProcessing(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    // Declared after the instance and so destroyed before it: the thread is joined while the
    // plug-in still exists, on early returns too.
    BackgroundProcessing processing(*plugin, context.seedFor("editor-open-processing"));
    std::string fault;
    const int rounds = context.rounds(10);
    for (int i = 0; i < rounds && fault.empty(); ++i)
        fault = cycle(*plugin, "while another thread processes", 10);
    // Stops the thread before anything is judged, so its fault is final. An editor fault is
    // reported ahead of it.
    const std::string processingFault = processing.finish();
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    if (!processingFault.empty())
        return CheckOutcome::fail("processing while the editor opened and closed: " + processingFault);
    return CheckOutcome::pass(std::to_string(rounds) + " open/close cycles during " +
                              std::to_string(processing.processed()) + " blocks on another thread");
}

// Sets random parameters from a second thread while this one idles the editor, then checks that
// the plug-in did not report the changes back to the host and that the last value of each
// parameter held.
CheckOutcome checkEditorAutomation(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    const VstInt32 count = plugin->effect()->numParams;
    HostWindow window = hostWindowFor(*plugin);
    std::string fault = open(*plugin, window, "for automation");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    idle(*plugin, 3, 5);
    // Reset only after the open and a few idles, so calls the editor makes while it sets itself up
    // do not count as echoes.
    HostCallback::resetCounts();
    // -1 marks a parameter that was never set, which lastValuesHeld skips. The max keeps a
    // negative count from turning into a huge size.
    std::vector<float> last(static_cast<size_t>(std::max(count, 0)), -1.0f);
    std::atomic<bool> done{false};
    // The host's automation arrives on another thread, every 10 ms, while the GUI thread idles the editor.
    std::thread automation([&, seed = context.seedFor("editor-automation")] {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // 100 rounds of 10 ms make about one second; without parameters the thread finishes at
        // once.
        for (int round = 0; round < 100 && count > 0; ++round) {
            const auto index = static_cast<VstInt32>(random() % static_cast<unsigned>(count));
            const float value = unit(random);
            plugin->setParameter(index, value);
            // The vector has no lock: only this thread touches it until the join, and this
            // thread's last write per parameter is the one compared.
            last[static_cast<size_t>(index)] = value;
            Sleep(10);
        }
        done = true;
    });
    CrashGuard::setContext("effEditIdle while the host automates parameters");
    // Keeps the GUI thread idling and pumping until the last step; a plain join here would leave
    // the editor without messages.
    while (!done.load())
        idle(*plugin, 1, 5);
    automation.join();
    // Gives the editor a few more rounds to react to the last changes before the echoes are
    // counted.
    idle(*plugin, 3, 5);
    const long echoes = HostCallback::count(audioMasterAutomate) + HostCallback::count(audioMasterBeginEdit) +
                        HostCallback::count(audioMasterEndEdit);
    // Closed before the verdicts, but its fault is reported last, after echoes and lost values.
    fault = close(*plugin, window, "after automation");
    if (echoes > 0)
        return CheckOutcome::fail("the plug-in answered host automation with " + std::to_string(echoes) +
                                  " automate/beginEdit/endEdit calls back to the host (a feedback loop in hosts)");
    // Each last value must read as if set here, with no editor in between (param-fuzz judges the values as such).
    const std::string lost = CheckSubject::lastValuesHeld(*plugin, last, "automation set", " with the editor open");
    if (!lost.empty())
        return CheckOutcome::fail(lost);
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    return CheckOutcome::pass("100 automation steps 10 ms apart from another thread, editor open and idled: values "
                              "kept, nothing echoed back to the host");
}

// Compares the locale text at three moments: before the open, with the editor open, and after the
// close.
CheckOutcome checkEditorLocale(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    // Taken once the instance exists, so a change made while loading or opening the plug-in is not
    // blamed on its editor.
    const std::string before = locales();
    HostWindow window = hostWindowFor(*plugin);
    std::string fault = open(*plugin, window, "locale");
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    idle(*plugin, 5, 5);
    const std::string whileOpen = locales();
    fault = close(*plugin, window, "locale");
    const std::string afterClose = locales();
    // Judged first, so a change that lasts from the open until after the close is put down to the
    // open.
    if (whileOpen != before)
        return CheckOutcome::fail("opening the editor changed the C locale: " + before + " became " + whileOpen);
    if (afterClose != before)
        return CheckOutcome::fail("closing the editor changed the C locale: " + before + " became " + afterClose);
    return fault.empty() ? CheckOutcome::pass("the C locale stays as it was: " + before) : CheckOutcome::fail(fault);
}

// Opens and closes the editor many times in one instance and compares resource counts taken while
// no editor is open, so what remains is growth from the cycles themselves.
CheckOutcome checkEditorResources(const CheckContext& context)
{
    const auto subject = subjectWithEditor(context);
    if (!subject)
        return kNoEditor;
    GuiResourceCounter counter(subject->module().handle());
    std::unique_ptr<PluginInstance> plugin = subject->instance();
    // The first cycle may fill caches that live as long as the instance.
    std::string fault = cycle(*plugin, "warm-up", 2);
    // The baseline follows the warm-up; taken earlier, it would make such caches look like a leak.
    const GuiResourceCounter::Counts before = counter.now();
    const int rounds = context.rounds(200);
    for (int i = 0; i < rounds && fault.empty(); ++i)
        fault = cycle(*plugin, "resource cycle", 2);
    if (!fault.empty())
        return CheckOutcome::fail(fault);
    const GuiResourceCounter::Counts after = counter.now();
    std::string growth;
    // Only growth is a fault, and a single object more is enough; a count that falls passes.
    // Several are joined, as in "windows 1 -> 2, the plug-in's window DCs 0 -> 3".
    const auto compare = [&](const char* what, long a, long b) {
        if (b > a)
            growth += (growth.empty() ? "" : ", ") + std::string(what) + " " + describeCount(a, b);
    };
    compare("GDI objects (GetGuiResources)", before.gdiObjects, after.gdiObjects);
    compare("USER objects (GetGuiResources)", before.userObjects, after.userObjects);
    compare("the plug-in's GDI objects", before.pluginGdiObjects, after.pluginGdiObjects);
    compare("the plug-in's window DCs", before.pluginDcs, after.pluginDcs);
    compare("windows", before.windows, after.windows);
    if (!growth.empty())
        return CheckOutcome::fail("after " + std::to_string(rounds) + " open/close cycles: " + growth);
    // A negative count means that GetGuiResources gave nothing; the plug-in's own counts are
    // reported either way.
    std::string counts = before.gdiObjects >= 0
                             ? "GDI " + describeCount(before.gdiObjects, after.gdiObjects) + ", USER " +
                                   describeCount(before.userObjects, after.userObjects) + ", "
                             : "GetGuiResources not available here; ";
    counts += "the plug-in's GDI objects " + describeCount(before.pluginGdiObjects, after.pluginGdiObjects) +
              " (through " + std::to_string(counter.watchedFunctions()) + " imports), window DCs " +
              describeCount(before.pluginDcs, after.pluginDcs) + ", windows " +
              describeCount(before.windows, after.windows);
    return CheckOutcome::pass(std::to_string(rounds) + " open/close cycles: " + counts);
}
