// The fader under real input: SendInput from a second thread moves the one cursor
// of the display while the fader's loop runs inside the button-down message.
#include "ControlsFixture.h"

#include "controls/VerticalFader.h"
#include "editor/EditorInputTable.h"
#include "fixtures/RecordingHost.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/win32/MouseInput.h"
#include "tools/flickhost/window/InputSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Rect kFaderRect{67, 66, 112, 255};
constexpr int32_t kTag = 0;
constexpr DWORD kDeadlineMs = 10000;
using namespace input_table;
using Button = InputSender::Button;

bool isDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// What the fader's loop reads, through the MouseInput seam: the keys from the
// system, the cursor from the system or played by the test. Under Wine every
// real cursor move warps the X pointer inside a grab, X then reports its
// keymap, and Wine lets go of every modifier that only SendInput pressed: a
// drag that holds a real Shift has its cursor played instead.
//
// A step is seen when a read showed it and a later cursor read followed: one
// pass of the loop has then computed its value from it and told the listener.
// Tests wait for that, not for a fixed time, so a slow machine changes nothing.
class LoopWatch {
public:
    LoopWatch()
    {
        played = false;
        arm(none, 0, false, POINT{});
        MouseInput::install(readKey, readCursor);
    }
    ~LoopWatch() { MouseInput::useSystem(); }
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

    // From now on the loop reads the cursor from here; any thread.
    void playCursor(POINT p)
    {
        x = p.x;
        y = p.y;
        played = true;
    }

    // Arm first, then cause what is to be seen, then wait.
    void armCursor(POINT p) { arm(Target::cursor, 0, false, p); }
    void armKey(int virtualKey, bool down) { arm(Target::key, virtualKey, down, POINT{}); }
    // Any read: the press reached the control.
    void armAnyRead() { arm(Target::anyRead, 0, false, POINT{}); }
    bool waitSeen() const
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kDeadlineMs) {
            const int match = matchedAt.load();
            if (match && (kind.load() == Target::anyRead || lastCursorRead.load() > match))
                return true;
            Sleep(1);
        }
        return false;
    }

private:
    enum Target : int { none, cursor, key, anyRead };

    static void arm(Target what, int virtualKey, bool down, POINT p)
    {
        kind = none;
        matchedAt = 0;
        wantedKey = virtualKey;
        wantedDown = down;
        wantedX = p.x;
        wantedY = p.y;
        kind = what;
    }
    static void seen(int read)
    {
        int unmatched = 0;
        matchedAt.compare_exchange_strong(unmatched, read);
    }

    static SHORT WINAPI readKey(int virtualKey)
    {
        const int read = ++reads;
        const SHORT state = GetAsyncKeyState(virtualKey);
        const Target what = kind.load();
        if (what == anyRead || (what == key && wantedKey == virtualKey && ((state & 0x8000) != 0) == wantedDown))
            seen(read);
        return state;
    }
    static BOOL WINAPI readCursor(POINT* out)
    {
        const int read = ++reads;
        if (played) {
            out->x = x;
            out->y = y;
        } else if (!GetCursorPos(out)) {
            return FALSE;
        }
        const Target what = kind.load();
        if (what == anyRead || (what == cursor && out->x == wantedX && out->y == wantedY))
            seen(read);
        lastCursorRead = read;
        return TRUE;
    }

    static inline std::atomic<int> reads{0};
    static inline std::atomic<int> lastCursorRead{0};
    static inline std::atomic<int> matchedAt{0};
    static inline std::atomic<Target> kind{none};
    static inline std::atomic<int> wantedKey{0};
    static inline std::atomic<bool> wantedDown{false};
    static inline std::atomic<LONG> wantedX{0};
    static inline std::atomic<LONG> wantedY{0};
    static inline std::atomic<bool> played{false};
    static inline std::atomic<LONG> x{0};
    static inline std::atomic<LONG> y{0};
};

class FaderInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.openActiveWindow());
        handle = new Bitmap(art::kHandle);
        track = new Bitmap(art::kTrack);
        fader = new VerticalFader(kFaderRect, &listener, kTag, -20, 165, handle, track, Point{0, 0}, StyleMinAtBottom);
        ASSERT_TRUE(rig.frame()->addView(fader));
        // Wine syncs the X keymap when a window maps, dropping the first key event.
        InputSender::settleKeyboard();
        rig.frame()->redrawNow(nullptr);
    }

    void TearDown() override
    {
        input.releaseAll();
        EXPECT_EQ(input.failure(), "");
        HostWindow::pump();
        if (handle)
            handle->release();
        if (track)
            track->release();
    }

    POINT screen(int32_t x, int32_t y) const { return rig.toScreen(Point{x, y}); }

    // Moving the pointer into a window makes X report the keymap, and Wine then
    // lets go of every modifier that only SendInput pressed: so the pointer goes
    // to the press position, and the events are pumped, before any key goes down.
    void hover(int32_t x, int32_t y)
    {
        input.moveTo(screen(x, y));
        InputSender::settleKeyboard();
    }

    // The press goes in first; the rest runs on a second thread while this one
    // pumps, so that the button-down message runs the fader's real loop. The
    // second thread takes its steps once the press has reached the fader.
    void gesture(Button button, std::function<void()> whileHeld)
    {
        watch.armAnyRead();
        input.press(button);
        std::atomic<bool> done{false};
        std::thread driver([&] {
            expectSeen(watch.waitSeen(), "the press");
            whileHeld();
            done = true;
        });
        while (!done) {
            HostWindow::pump();
            Sleep(1);
        }
        driver.join();
        HostWindow::pump();
    }

    // From the driver thread: a real move of the one cursor, seen by the loop.
    void moveTo(int32_t x, int32_t y)
    {
        watch.armCursor(screen(x, y));
        input.moveTo(screen(x, y));
        expectSeen(watch.waitSeen(), "the move to y " + std::to_string(y));
    }
    // The same with the cursor played by the test.
    void playTo(int32_t x, int32_t y)
    {
        watch.armCursor(screen(x, y));
        watch.playCursor(screen(x, y));
        expectSeen(watch.waitSeen(), "the move to y " + std::to_string(y));
    }
    void shift(bool down)
    {
        watch.armKey(VK_SHIFT, down);
        if (down)
            input.pressKey(VK_SHIFT);
        else
            input.releaseKey(VK_SHIFT);
        expectSeen(watch.waitSeen(), down ? "Shift down" : "Shift up");
    }
    // Steps the loop missed, reported on the test's thread.
    void expectSeen(bool seen, const std::string& step)
    {
        if (!seen) {
            std::lock_guard<std::mutex> guard(missedLock);
            missed.push_back(step);
        }
    }
    void expectNothingMissed()
    {
        std::string list;
        for (const std::string& step : missed)
            list += step + "; ";
        EXPECT_TRUE(missed.empty()) << "not seen within " << kDeadlineMs << " ms: " << list;
    }

    void expectValues(const std::vector<float>& expected)
    {
        expectNothingMissed();
        const std::vector<float> actual = listener.values();
        std::string seen;
        for (float v : actual)
            seen += std::to_string(v) + " ";
        ASSERT_EQ(actual.size(), expected.size()) << "values: " << seen;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << "change " << i;
    }

    void expectOneGesture() const
    {
        EXPECT_EQ(countHostCalls(audioMasterBeginEdit), 1);
        EXPECT_EQ(countHostCalls(audioMasterEndEdit), 1);
        for (const auto& c : listener.changes) {
            EXPECT_EQ(c.beginEditsBefore, 1);
            EXPECT_EQ(c.endEditsBefore, 0);
        }
    }

    EditorRig rig;
    LoopWatch watch;
    InputSender input;
    std::mutex missedLock;
    std::vector<std::string> missed;
    RecordingListener listener;
    Bitmap* handle = nullptr;
    Bitmap* track = nullptr;
    VerticalFader* fader = nullptr; // owned by the Frame
};

TEST_F(FaderInput, DragNotifiesOncePerChangeInsideOneGesture)
{
    fader->setValue(0.3f);
    hover(80, kPressRow);
    gesture(Button::left, [&] {
        for (int32_t y : kDragRows)
            moveTo(80, y);
        input.release(Button::left);
    });
    expectValues(std::vector<float>(std::begin(kDragValues), std::end(kDragValues)));
    expectOneGesture();
    EXPECT_FALSE(fader->isDirty()) << "the listener drew every change";

    // What the window shows is the fader at 0: the handle's white top rows at 185
    // leave the track visible everywhere.
    const PixelReader shot = readWindow(rig.childWindow(), kFaderRect);
    for (int32_t y = 0; y < kFaderRect.height(); ++y)
        for (int32_t x = 0; x < kFaderRect.width(); ++x)
            ASSERT_TRUE(sameRgb(shot.at(kFaderRect.left + x, kFaderRect.top + y), art::track(x, y))) << x << "," << y;
}

TEST_F(FaderInput, ShiftFromThePressIsFine)
{
    fader->setValue(kFineStart);
    hover(80, kPressRow);
    input.pressKey(VK_SHIFT);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_SHIFT));
    watch.playCursor(screen(80, kPressRow));
    gesture(Button::left, [&] {
        playTo(80, kFineMoveRow);
        input.release(Button::left);
    });
    input.releaseKey(VK_SHIFT);
    // A tenth of the way from 0.5 towards 0.8, then towards 0.0.
    expectValues(std::vector<float>(std::begin(kFineValues), std::end(kFineValues)));
    expectOneGesture();
}

TEST_F(FaderInput, ShiftDuringTheDragFixesTheBaseAndReleasingItJumps)
{
    fader->setValue(kFineLateStart);
    hover(80, kPressRow);
    watch.playCursor(screen(80, kPressRow));
    gesture(Button::left, [&] {
        playTo(80, kPressRow); // the first pass, without Shift, is over
        shift(true);
        for (int32_t y : kFineLateRows)
            playTo(80, y);
        shift(false);
        input.release(Button::left);
    });
    // 0.8 plain; Shift fixes the base there: towards 0.6 gives 0.78, towards 0.0
    // gives 0.72; without Shift the pointer's own 0.0.
    expectValues(std::vector<float>(std::begin(kFineLateValues), std::end(kFineLateValues)));
    expectOneGesture();
}

TEST_F(FaderInput, ControlClickResetsWithoutAGesture)
{
    fader->setValue(0.3f);
    fader->setDefaultValue(kLeapReset);
    hover(80, kResetRow);
    input.pressKey(VK_CONTROL);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_CONTROL));
    gesture(Button::left, [&] { input.release(Button::left); });
    input.releaseKey(VK_CONTROL);
    expectValues({kLeapReset});
    EXPECT_EQ(countHostCalls(audioMasterBeginEdit), 0);
    EXPECT_EQ(countHostCalls(audioMasterEndEdit), 0);
}

TEST_F(FaderInput, RightButtonAloneDoesNothing)
{
    fader->setValue(0.3f);
    hover(80, 110);
    gesture(Button::right, [&] {
        input.moveTo(screen(80, 200)); // nothing tracks it
        input.release(Button::right);
    });
    expectNothingMissed();
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(fader->getValue(), 0.3f);
    EXPECT_TRUE(RecordingHost::edits().empty());
}

TEST_F(FaderInput, WheelThroughTheEditorStepsTheFaderUnderThePointer)
{
    fader->setValue(kWheelStart);
    hover(80, 150);
    EXPECT_TRUE(rig.editor()->onWheel(1.0f));
    EXPECT_NEAR(fader->getValue(), kWheelUp, 1e-6);

    input.pressKey(VK_SHIFT);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_SHIFT));
    EXPECT_TRUE(rig.editor()->onWheel(-1.0f));
    input.releaseKey(VK_SHIFT);
    EXPECT_NEAR(fader->getValue(), kWheelFineDown, 1e-6);

    for (int i = 0; i < kWheelNotchesToTop; ++i)
        rig.editor()->onWheel(1.0f);
    EXPECT_EQ(fader->getValue(), 1.0f);
    EXPECT_EQ(listener.changes.size(),
              static_cast<size_t>(kWheelChanges)); // 0.6, 0.59, 0.69 ... 0.99, 1.0: the last step changes nothing
    EXPECT_TRUE(RecordingHost::edits().empty());
}

} // namespace
