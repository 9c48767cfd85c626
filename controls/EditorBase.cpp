#include "EditorBase.h"

#include "IdleClock.h"
#include "gui/Frame.h"
#include "gui/SystemServices.h"
#include "vst/AudioEffect.h"

#include <atomic>

namespace {

// Written by setKnobMode of any editor; shared by the whole process.
std::atomic<VstInt32> processKnobMode{0};

constexpr uint32_t kTrackingPause = 4;
constexpr uint32_t kHostIdleInterval = 50;
constexpr uint32_t kNoPauseAfter = 100;

// lastIdleTicks runs up to one pause ahead of the clock, since a coarse tick
// count (15.6 ms steps on Windows) may not have moved while we slept: a reading
// that far behind means no time passed, not 49 days. Otherwise unsigned, so the
// wrap to 0 every 49.7 days neither starves the host nor idles it early, nor
// does a drag that starts weeks after the last one.
uint32_t elapsedSince(uint32_t then, uint32_t now) { return then - now <= kTrackingPause ? 0 : now - then; }

// Marks the host's idle for the time it runs, however it is left.
struct HostIdleScope {
    bool& flag;
    explicit HostIdleScope(bool& flag) : flag(flag) { flag = true; }
    ~HostIdleScope() { flag = false; }
};

} // namespace

EditorBase::EditorBase(AudioEffect* effect, EditHost* host)
    : AEffEditor(effect),
      rect(),
      frame(nullptr),
      lastIdleTicks(0),
      inHostIdle(false),
      guiThreadEntered(false),
      effectHost(effect),
      editHost(host     ? host
               : effect ? &effectHost
                        : nullptr)
{
    if (effect)
        effect->setEditor(this);
    systemWindow = nullptr;
    lastIdleTicks = idleClock().ticks();
    guiThreadEntered = enterGuiThread();
}

EditorBase::~EditorBase()
{
    // A host may close the effect with the editor still open; the window must not
    // outlive the code of its window procedure.
    delete frame;
    frame = nullptr;
    leaveGuiThread(guiThreadEntered);
}

bool EditorBase::getRect(ERect** out)
{
    if (out)
        *out = &rect;
    return true;
}

bool EditorBase::open(void* ptr)
{
    postUpdate();
    systemWindow = ptr;
    return false;
}

void EditorBase::idle()
{
    // The host calling effEditIdle from inside our own masterIdle.
    if (inHostIdle)
        return;
    if (updateFlag.exchange(0, std::memory_order_relaxed))
        update();
    if (frame) {
        frame->dispatchEvents();
        frame->redrawDirtyViews();
    }
}

bool EditorBase::setKnobMode(VstInt32 value)
{
    processKnobMode.store(value, std::memory_order_relaxed);
    return true;
}

VstInt32 EditorBase::knobMode() { return processKnobMode.load(std::memory_order_relaxed); }

bool EditorBase::onWheel(float distance)
{
    if (!frame)
        return false;
    Point none{0, 0};
    return frame->wheelTurned(nullptr, none, distance);
}

void EditorBase::setParameter(VstInt32, float) { postUpdate(); }

void EditorBase::redrawNow(void*)
{
    if (frame)
        frame->redrawNow(nullptr);
}

void EditorBase::idleWhileTracking()
{
    uint32_t now = idleClock().ticks();
    idle();
    if (elapsedSince(lastIdleTicks, now) < kNoPauseAfter) {
        pause(kTrackingPause);
        now += kTrackingPause;
        if (elapsedSince(lastIdleTicks, now) < kHostIdleInterval)
            return;
    }
    dispatchWaitingPaint();
    lastIdleTicks = now;
    HostIdleScope scope(inHostIdle);
    if (editHost)
        editHost->hostIdle();
}

void EditorBase::pause(uint32_t milliseconds) { idleClock().sleep(milliseconds); }
