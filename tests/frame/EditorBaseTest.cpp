// The editor base: its rectangle, open and idle with the update flag, knob mode,
// key hooks, and the throttled idle that keeps the host alive during a drag.
#include "FrameFixture.h"

#include "controls/IdleClock.h"
#include "fixtures/RecordingHost.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace fwtest;

namespace {

// The test's own time: sleeping advances it, nothing else does.
struct FakeTime {
    // Static because the clock is handed over as two plain functions, with no object to carry the
    // time. FakeClockScope therefore resets both members at the start of each use.
    static uint32_t now;
    static std::vector<uint32_t> sleeps;
    static uint32_t ticks() { return now; }
    static void sleep(uint32_t milliseconds)
    {
        sleeps.push_back(milliseconds);
        now += milliseconds;
    }
};
uint32_t FakeTime::now = 0;
std::vector<uint32_t> FakeTime::sleeps;
const IdleClock fakeClock{FakeTime::ticks, FakeTime::sleep};

// Installs the fake clock for one scope and takes it out again at the end, also when an ASSERT
// leaves the test early. Create it before the editor if the editor's first reading is to come from
// it.
class FakeClockScope {
public:
    explicit FakeClockScope(uint32_t start)
    {
        FakeTime::now = start;
        FakeTime::sleeps.clear();
        setIdleClock(&fakeClock);
    }
    ~FakeClockScope() { setIdleClock(nullptr); }
};

class EditorBaseTest : public ::testing::Test {
protected:
    void SetUp() override { RecordingHost::reset(); }
};

TEST_F(EditorBaseTest, GetRectBeforeOpenHandsOutTheEditorsOwnRectangle)
{
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    ERect* rect = nullptr;
    EXPECT_TRUE(editor->getRect(&rect));
    ASSERT_EQ(rect, &editor->rectangle()) << "the address of the member, which stays valid";
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 403);
    EXPECT_EQ(rect->right, 417);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_TRUE(editor->getRect(nullptr)) << "a null out-argument is ignored";
}

TEST_F(EditorBaseTest, ConstructionRegistersWithTheEffectAndRaisesTheEditorFlag)
{
    TestEffect effect;
    EXPECT_EQ(effect.getEditor(), effect.testEditor());
    EXPECT_NE(effect.getAeffect()->flags & effFlagsHasEditor, 0);
    // The link runs both ways: the effect knows its editor and the editor its effect.
    EXPECT_EQ(effect.testEditor()->getEffect(), &effect);
    EXPECT_FALSE(effect.testEditor()->isInHostIdle());
    EXPECT_FALSE(effect.testEditor()->updatePending());
}

TEST_F(EditorBaseTest, BaseOpenStoresTheParentPostsAnUpdateAndAnswersZero)
{
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    // The base just stores the pointer, so the address of a local will do as the parent. The
    // qualified call goes past TestEditor's own open, which would create a Frame.
    int parent = 0;
    EXPECT_FALSE(editor->EditorBase::open(&parent));
    EXPECT_EQ(editor->parentWindow(), &parent);
    EXPECT_TRUE(editor->updatePending());
    EXPECT_EQ(editor->getFrame(), nullptr);
}

// Follows the counter through the life of the flag: open posts and the first idle makes it 1, the
// second idle leaves it there, setParameter leads to 2, and a post after closing to 3.
TEST_F(EditorBaseTest, IdleServesThePostedUpdateOnceAndRedrawsDirtyViews)
{
    FrameHost host;
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    ASSERT_TRUE(editor->open(host.get()));
    paintNow(editor->getFrame()->getWindow());
    ProbeView* probe = editor->probe;
    int32_t painted = probe->draws;

    editor->idle();
    EXPECT_EQ(editor->updates, 1);
    EXPECT_FALSE(editor->updatePending());
    EXPECT_EQ(probe->draws, painted + 1) << "the first idle after the paint redraws the Frame";
    editor->idle();
    EXPECT_EQ(editor->updates, 1);

    editor->setParameter(1, 0.5f);
    EXPECT_TRUE(editor->updatePending()) << "setParameter of the base posts an update";
    editor->idle();
    EXPECT_EQ(editor->updates, 2);

    int32_t before = probe->draws;
    // Draws within the call; no idle is needed in between.
    editor->redrawNow(nullptr);
    EXPECT_EQ(probe->draws, before + 1);

    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    editor->postUpdate();
    editor->idle(); // no frame: only the update flag is served
    EXPECT_EQ(editor->updates, 3);
    // Without a Frame the call has to return without doing anything.
    editor->redrawNow(nullptr);
}

// The mode is a plain number that is kept as it comes, negative or large, with no check against
// known modes. It is static, so the value set through the second editor is the one every editor
// sees.
TEST_F(EditorBaseTest, KnobModeAnswersOneForAnyValueAndIsSharedByTheProcess)
{
    TestEffect first;
    TestEffect second;
    for (VstInt32 mode : {2, 0, -7, 1000, 1}) {
        EXPECT_TRUE(first.testEditor()->setKnobMode(mode));
        EXPECT_EQ(EditorBase::knobMode(), mode);
    }
    EXPECT_TRUE(second.testEditor()->setKnobMode(2));
    EXPECT_EQ(EditorBase::knobMode(), 2);
}

TEST_F(EditorBaseTest, KeyHooksAnswerNotUsedAndTheWheelIsRefusedWhileClosed)
{
    TestEffect effect;
    EditorBase* editor = effect.testEditor();
    VstKeyCode key{'a', 4, 8};
    // The qualified calls reach the base's own hooks instead of the ones TestEditor records with.
    EXPECT_EQ(editor->EditorBase::onKeyDown(key), -1);
    EXPECT_EQ(editor->EditorBase::onKeyUp(key), -1);
    EXPECT_FALSE(editor->onWheel(1.0f));
}

// A host may send effEditIdle from inside its own idle, so the editor marks the time it spends
// there and turns the nested request away. The update posted inside must not be lost: it stays
// pending until an idle outside serves it.
TEST_F(EditorBaseTest, EffEditIdleInsideTheHostsIdleReturnsAtOnce)
{
    FrameHost host;
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    ASSERT_TRUE(editor->open(host.get()));
    paintNow(editor->getFrame()->getWindow());
    // The first idle serves the update from open and redraws after the paint; the second leaves
    // nothing waiting, so later counts start from rest.
    editor->idle();
    editor->idle();
    ProbeView* probe = editor->probe;
    probe->setDirty(true);

    // -1 can't be mistaken for a real count, so it would show that the hook never ran.
    struct Seen {
        bool inHostIdle = false;
        int32_t updates = -1;
        int32_t draws = -1;
    } seen;
    RecordingHost::onIdle([&] {
        seen.inHostIdle = editor->isInHostIdle();
        editor->postUpdate();
        effect.dispatch(effEditIdle); // what several hosts do inside audioMasterIdle
        seen.updates = editor->updates;
        seen.draws = probe->draws;
    });
    // Exactly 100 ms since the last host idle: the pass skips its sleep and idles the host
    // straight away.
    FakeClockScope clock(editor->lastIdle() + 100); // due at once
    int32_t updatesBefore = editor->updates;
    editor->idleWhileTracking();
    // Removed before the locals that the hook refers to go out of scope.
    RecordingHost::onIdle(nullptr);

    ASSERT_EQ(RecordingHost::count(audioMasterIdle), 1);
    EXPECT_TRUE(seen.inHostIdle);
    EXPECT_EQ(seen.updates, updatesBefore) << "the nested idle did nothing";
    EXPECT_FALSE(editor->isInHostIdle());
    // Still pending after the pass, so the editor's own idle runs before the host's in each pass,
    // not after it.
    EXPECT_TRUE(editor->updatePending());
    editor->idle();
    EXPECT_EQ(editor->updates, updatesBefore + 1) << "the next idle outside serves it";
    editor->close();
}

struct TrackingCase {
    const char* name;
    uint32_t last; // when the host was idled last
    uint32_t now; // when the pass runs
    bool sleeps; // 4 ms
    bool hostIdle;
};

// One pass sleeps 4 ms if the last host idle is less than 100 ms away, and then idles the host if
// at least 50 ms have gone by. The sleep counts: 45 + 4 is 49 and too early, 46 + 4 is 50 and due.
TEST_F(EditorBaseTest, IdleWhileTrackingSleepsWithin100MsAndIdlesTheHostAfter50)
{
    // Differences are taken modulo 2^32: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms. A last idle slightly
    // ahead of the clock must count as just idled, yet 0x90000000, which is negative too when read
    // as signed, must count as long ago. The sign alone therefore can't tell the two apart.
    const TrackingCase cases[] = {
        {"just idled", 1000, 1000, true, false},
        {"45 ms on: 49 after the sleep", 1000, 1045, true, false},
        {"46 ms on: 50 after the sleep", 1000, 1046, true, true},
        {"99 ms on", 1000, 1099, true, true},
        {"100 ms on: no sleep", 1000, 1100, false, true},
        {"long ago", 1000, 90000, false, true},
        {"wrapped, 32 ms on", 0xFFFFFFF0u, 0x10, true, false},
        {"wrapped, 64 ms on", 0xFFFFFFF0u, 0x30, true, true},
        {"wrapped, 512 ms on: no sleep", 0xFFFFFF00u, 0x100, false, true},
        {"about to wrap, 5 ms on", 0xFFFFFFF0u, 0xFFFFFFF5u, true, false},
        {"ends on the wrap", 0xFFFFFFC0u, 0xFFFFFFFCu, true, true},
        // After a pause lastIdleTicks is 4 ms ahead of a coarse clock that has not moved.
        {"4 ms behind", 1004, 1000, true, false},
        {"1 ms behind", 1004, 1003, true, false},
        {"4 ms behind across the wrap", 2, 0xFFFFFFFEu, true, false},
        {"25 days on: no sleep", 1000, 1000 + 0x90000000u, false, true},
    };
    for (const TrackingCase& c : cases) {
        RecordingHost::reset();
        // Installed before the effect, so that the editor takes c.last as its first reading; the
        // ASSERT below confirms it before the clock moves on.
        FakeClockScope clock(c.last);
        TestEffect effect;
        TestEditor* editor = effect.testEditor();
        ASSERT_EQ(editor->lastIdle(), c.last);
        FakeTime::now = c.now;
        // Gives the editor's own idle something to serve, which makes it countable.
        editor->postUpdate();
        editor->idleWhileTracking();
        EXPECT_EQ(editor->updates, 1) << c.name << ": the editor's own idle runs on every pass";
        EXPECT_EQ(FakeTime::sleeps, c.sleeps ? std::vector<uint32_t>{4} : std::vector<uint32_t>{}) << c.name;
        EXPECT_EQ(RecordingHost::count(audioMasterIdle), c.hostIdle ? 1 : 0) << c.name;
        // The new reading includes the sleep: 1046 becomes 1050. In the case that ends on the
        // wrap, 0xFFFFFFFC + 4 becomes 0. Without a host idle the old reading has to stay, or the
        // 50 ms would never add up.
        uint32_t expectedLast = c.hostIdle ? c.now + (c.sleeps ? 4 : 0) : c.last;
        EXPECT_EQ(editor->lastIdle(), expectedLast) << c.name;
    }
}

// Twelve passes make 48 ms, which is too early; the thirteenth reaches 52 and idles the host, and
// the count starts again from there. The time since the last idle never gets near 100 ms, so all
// 40 passes sleep.
TEST_F(EditorBaseTest, BackToBackPassesSleepEachTimeAndIdleTheHostEvery52Ms)
{
    FakeClockScope clock(5000);
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    std::vector<int32_t> idledAt;
    for (int32_t pass = 1; pass <= 40; ++pass) {
        int before = RecordingHost::count(audioMasterIdle);
        editor->idleWhileTracking();
        if (RecordingHost::count(audioMasterIdle) != before)
            idledAt.push_back(pass);
    }
    EXPECT_EQ(FakeTime::sleeps.size(), 40u);
    EXPECT_EQ(idledAt, (std::vector<int32_t>{13, 26, 39})) << "13 passes of 4 ms reach 50";
    for (const HostCall& call : RecordingHost::calls())
        if (call.opcode == audioMasterIdle) {
            EXPECT_EQ(call.index, 0);
            EXPECT_EQ(call.value, 0);
        }
}

// Real time in microseconds, read through a tick count that moves only every
// `period` (15625 us gives Windows' 15 and 16 ms steps when no timer resolution
// is raised). Sleeping and each pass's own work advance real time.
struct CoarseTime {
    static uint64_t micros;
    static uint32_t origin;
    static uint64_t period;
    // The division comes first and cuts the time down to whole periods. With 15625, 20000 us read
    // as 15 ms and 31250 us as 31, so steps of 15 and 16 alternate. Adding the origin in 32 bits
    // gives the wrap for free.
    static uint32_t ticks() { return origin + static_cast<uint32_t>(micros / period * period / 1000); }
    // Works in 64 bits. Real time moves on by the full sleep even when the tick count does not
    // change.
    static void sleep(uint32_t milliseconds) { micros += milliseconds * uint64_t{1000}; }
};
uint64_t CoarseTime::micros = 0;
uint32_t CoarseTime::origin = 0;
uint64_t CoarseTime::period = 1000;
const IdleClock coarseClock{CoarseTime::ticks, CoarseTime::sleep};

// One simulated clock and the longest gap it may leave between two host idles. The origin decides
// whether the count wraps during the run.
struct CoarseCase {
    const char* name;
    uint32_t origin; // tick count at real time 0
    uint64_t period; // us between two moves of the tick count
    uint64_t passWork; // us each pass takes besides its sleep
    double longestGapMs; // from an independent walk of the rules on paper
};

TEST_F(EditorBaseTest, ACoarseOrWrappingTickCountIdlesTheHostAtTheIntendedRateAndNeverInPairs)
{
    const CoarseCase cases[] = {
        // 13 passes of 4 ms reach 50 ms: 52 ms apart.
        {"1 ms clock", 1000, 1000, 0, 52},
        // 50 ms of ticks take 4 steps of 15.6: 62.5 ms, plus up to one 4 ms pass.
        {"15.6 ms clock", 1000, 15625, 0, 62.5 + 4},
        {"15.6 ms clock, 1 ms of work per pass", 1000, 15625, 1000, 62.5 + 5},
        {"15.6 ms clock across the wrap", 0xFFFFFC00u, 15625, 0, 62.5 + 4},
        {"1 ms clock across the wrap", 0xFFFFFF00u, 1000, 0, 52},
    };
    // Two seconds. The origins near the top wrap after 1024 and 256 ms, well inside the run.
    constexpr uint64_t kRunMicros = 2000000;
    for (const CoarseCase& c : cases) {
        RecordingHost::reset();
        CoarseTime::micros = 0;
        CoarseTime::origin = c.origin;
        CoarseTime::period = c.period;
        // In place before the effect is created and still there when the inner block destroys it,
        // so an editor never mixes two clocks.
        setIdleClock(&coarseClock);
        std::vector<uint64_t> idledAt;
        {
            TestEffect effect;
            // Notes real time, not the tick count, so the gaps below are true distances even where
            // the count stands still or wraps.
            RecordingHost::onIdle([&] { idledAt.push_back(CoarseTime::micros); });
            while (CoarseTime::micros < kRunMicros) {
                effect.testEditor()->idleWhileTracking();
                // With no work per pass the sleep alone moves time, so an editor that stopped
                // sleeping would keep this loop from ending.
                CoarseTime::micros += c.passWork;
            }
            RecordingHost::onIdle(nullptr);
        }
        setIdleClock(nullptr);

        ASSERT_GE(idledAt.size(), 2u) << c.name;
        if (c.origin > 0xFFFFF000u) {
            EXPECT_LT(CoarseTime::ticks(), c.origin) << c.name << ": the run must cross the wrap";
        }
        double shortest = 1e9, longest = 0;
        for (size_t i = 1; i < idledAt.size(); ++i) {
            const double gap = (idledAt[i] - idledAt[i - 1]) / 1000.0;
            shortest = std::min(shortest, gap);
            longest = std::max(longest, gap);
        }
        // The lower limit catches pairs: a tick count that jumps by 16 ms at once must not bring
        // two idles close together.
        EXPECT_GE(shortest, 50.0) << c.name << ": two host idles closer than 50 ms";
        EXPECT_LE(longest, c.longestGapMs) << c.name;
        const double perSecond = idledAt.size() / (kRunMicros / 1e6);
        // The margin of one allows for the idle cut off at the end of the run. On the 1 ms clock
        // 500 passes give 38 idles, 19 per second, where 1000 / 52 is 19.2.
        EXPECT_GE(perSecond, 1000.0 / c.longestGapMs - 1) << c.name;
        EXPECT_LE(perSecond, 1000.0 / 50 + 1) << c.name;
    }
}

TEST_F(EditorBaseTest, TheHostIdleDispatchesOneWaitingPaintAtMost)
{
    FrameHost host;
    TestEffect first;
    TestEffect second;
    ASSERT_TRUE(first.testEditor()->open(host.get()));
    ASSERT_TRUE(second.testEditor()->open(host.get()));
    Frame* frames[] = {first.testEditor()->getFrame(), second.testEditor()->getFrame()};
    // Clears the parent's own pending paint, so that the paints left waiting are those of the two
    // Frames.
    ValidateRect(host.get(), nullptr);
    InvalidateRect(frames[0]->getWindow(), nullptr, FALSE);
    InvalidateRect(frames[1]->getWindow(), nullptr, FALSE);
    // Only a paint ends a Frame's wait for its first paint, so the flags count paints.
    auto painted = [&] { return !frames[0]->isAwaitingFirstPaint() + !frames[1]->isAwaitingFirstPaint(); };

    // 100 ms on, so the pass idles the host without sleeping first; the second pass below gets the
    // same distance.
    FakeClockScope clock(first.testEditor()->lastIdle() + 100);
    first.testEditor()->idleWhileTracking();
    EXPECT_EQ(painted(), 1) << "one paint per host idle";
    FakeTime::now += 100;
    first.testEditor()->idleWhileTracking();
    EXPECT_EQ(painted(), 2);
    first.testEditor()->close();
    second.testEditor()->close();
}

// The time is noted although there is no host to idle: at 500 ms the pass is past the sleep limit
// and sets the last idle to 500. The effect must be checked before the call, not before the
// bookkeeping.
TEST_F(EditorBaseTest, WithoutAnEffectTheTrackingIdleSkipsTheHost)
{
    FakeClockScope clock(0);
    TestEditor editor(nullptr);
    FakeTime::now = 500;
    editor.idleWhileTracking();
    EXPECT_TRUE(FakeTime::sleeps.empty());
    EXPECT_EQ(editor.lastIdle(), 500u);
    EXPECT_EQ(RecordingHost::calls().size(), 0u);
}

TEST_F(EditorBaseTest, RealTimeTrackingSleepsAndIdlesTheHostNowAndThen)
{
    const DWORD start = GetTickCount(); // before the editor takes its first reading
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    // Runs on the real clock for at least 300 ms and 40 passes. Forty passes demand at least three
    // host idles, since 40 / 13 is 3, so the lower bound can't be met by doing nothing. The
    // unsigned difference stays right if the tick count wraps meanwhile.
    int32_t passes = 0;
    // Enough passes that the bound on idles below means something, however slow
    // the machine.
    while (GetTickCount() - start < 300 || passes < 40) {
        editor->idleWhileTracking();
        ++passes;
    }
    // Bounds from the time that really passed: a busy machine sleeps longer, never shorter.
    const int32_t elapsed = static_cast<int32_t>(GetTickCount() - start);
    const int32_t idles = RecordingHost::count(audioMasterIdle);
    EXPECT_LE(passes, elapsed / 4 + 1) << "each pass sleeps 4 ms; " << elapsed << " ms passed";
    EXPECT_LE(idles, elapsed / 50 + 1) << "at least 50 ms between host idles; " << elapsed << " ms passed";
    EXPECT_GE(idles, passes / 13) << "13 passes of at least 4 ms each reach 50 ms; " << passes << " passes";
}

TEST_F(EditorBaseTest, OleIsInitialisedForTheEditorsLifeAndOnlyBalancedWhenItWasTaken)
{
    // OLE is initialised per thread, so a fresh thread starts without it and the thread that runs
    // the tests is left alone.
    std::thread([] {
        auto effect = new TestEffect;
        // S_FALSE means that this thread had it already, S_OK that this call was the first.
        // S_FALSE still counts as a success and needs its own OleUninitialize, or the editor's
        // would not be the last.
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "the editor initialised it";
        OleUninitialize();
        delete effect;
        EXPECT_EQ(OleInitialize(nullptr), S_OK) << "and uninitialised it when it went";
        OleUninitialize();
    }).join();

    std::thread([] {
        // A host thread that is already in the multi-threaded apartment: OleInitialize
        // fails there, and an unbalanced OleUninitialize would end the host's COM
        // on Windows (Wine ignores one, so there this shows the sound path only).
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        delete new TestEffect;
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the host's COM state is intact";
        // One for each of the two successful CoInitializeEx calls above.
        CoUninitialize();
        CoUninitialize();
    }).join();
}

TEST_F(EditorBaseTest, DestroyingTheEditorWithTheWindowOpenTakesTheWindowWithIt)
{
    FrameHost host;
    // On the heap because effClose deletes the effect; the pointer must not be used after that
    // request.
    auto effect = new TestEffect;
    ASSERT_EQ(effect->dispatch(effEditOpen, 0, 0, host.get()), 1);
    bool probeDestroyed = false;
    // The probe goes away with the editor, so it reports through a local that outlives it.
    effect->testEditor()->probe->destroyed = &probeDestroyed;
    ASSERT_EQ(childWindowCount(host.get()), 1);
    effect->dispatch(effClose); // some hosts close the effect without effEditClose
    EXPECT_EQ(childWindowCount(host.get()), 0);
    EXPECT_TRUE(probeDestroyed);
    // With the last Frame gone, the toolkit's window class has to be gone as well.
    EXPECT_FALSE(toolkitClassRegistered());
}

} // namespace
