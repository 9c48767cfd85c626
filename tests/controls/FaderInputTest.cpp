// The fader under real input: SendInput from a second thread moves the one cursor
// of the display while the fader's loop runs inside the button-down message.
#include "ControlsFixture.h"

#include "controls/VerticalFader.h"
#include "fixtures/RecordingHost.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/MouseInput.h"
#include "tools/flickhost/window/InputSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Rect kFaderRect{67, 66, 112, 255};
constexpr int32_t kTag = 0;
constexpr DWORD kStepMs = 30;
using Button = InputSender::Button;

bool isDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Real buttons and keys with the cursor played by the test. Under Wine every
// cursor move warps the X pointer inside a grab, X then reports its keymap, and
// Wine lets go of every modifier that only SendInput pressed: a real move during
// a drag would drop a real Shift.
class ScriptedCursor {
public:
    explicit ScriptedCursor(POINT start)
    {
        moveTo(start);
        MouseInput::install(nullptr, read);
    }
    ~ScriptedCursor() { MouseInput::useSystem(); }
    ScriptedCursor(const ScriptedCursor&) = delete;
    ScriptedCursor& operator=(const ScriptedCursor&) = delete;

    // From any thread; the drag loop reads it on the next pass.
    void moveTo(POINT p)
    {
        x = p.x;
        y = p.y;
    }

private:
    static BOOL WINAPI read(POINT* out)
    {
        out->x = x;
        out->y = y;
        return TRUE;
    }

    static std::atomic<LONG> x;
    static std::atomic<LONG> y;
};

std::atomic<LONG> ScriptedCursor::x{0};
std::atomic<LONG> ScriptedCursor::y{0};

class FaderInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.openActiveWindow());
        handle = new Bitmap(art::kHandle);
        track = new Bitmap(art::kTrack);
        fader = new VerticalFader(kFaderRect, &listener, kTag, -20, 165, handle, track, Point{0, 0},
                                  StyleMinAtBottom);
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
    // pumps, so that the button-down message runs the fader's real loop.
    void gesture(Button button, std::function<void()> whileHeld)
    {
        input.press(button);
        std::atomic<bool> done{false};
        std::thread driver([&] {
            Sleep(50);
            whileHeld();
            done = true;
        });
        const DWORD start = GetTickCount();
        while (!done && GetTickCount() - start < 10000) {
            HostWindow::pump();
            Sleep(1);
        }
        driver.join();
        Sleep(50);
        HostWindow::pump();
    }

    void moveTo(int32_t x, int32_t y)
    {
        input.moveTo(screen(x, y));
        Sleep(kStepMs);
    }

    void expectValues(const std::vector<float>& expected) const
    {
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
    InputSender input;
    RecordingListener listener;
    Bitmap* handle = nullptr;
    Bitmap* track = nullptr;
    VerticalFader* fader = nullptr; // owned by the Frame
};

TEST_F(FaderInput, DragNotifiesOncePerChangeInsideOneGesture)
{
    fader->setValue(0.3f);
    hover(80, 110);
    gesture(Button::left, [&] {
        for (int32_t y : {147, 147, 184, 221, 258, 300})
            moveTo(80, y);
        input.release(Button::left);
    });
    expectValues({0.8f, 0.6f, 0.4f, 0.2f, 0.0f});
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
    fader->setValue(0.5f);
    hover(80, 110);
    input.pressKey(VK_SHIFT);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_SHIFT));
    ScriptedCursor cursor(screen(80, 110));
    gesture(Button::left, [&] {
        Sleep(kStepMs);
        cursor.moveTo(screen(80, 258));
        Sleep(kStepMs);
        input.release(Button::left);
    });
    input.releaseKey(VK_SHIFT);
    // A tenth of the way from 0.5 towards 0.8, then towards 0.0.
    expectValues({0.53f, 0.45f});
    expectOneGesture();
}

TEST_F(FaderInput, ShiftDuringTheDragFixesTheBaseAndReleasingItJumps)
{
    fader->setValue(0.3f);
    hover(80, 110);
    ScriptedCursor cursor(screen(80, 110));
    gesture(Button::left, [&] {
        Sleep(kStepMs);
        input.pressKey(VK_SHIFT);
        Sleep(kStepMs);
        cursor.moveTo(screen(80, 147));
        Sleep(kStepMs);
        cursor.moveTo(screen(80, 258));
        Sleep(kStepMs);
        input.releaseKey(VK_SHIFT);
        Sleep(kStepMs);
        input.release(Button::left);
    });
    // 0.8 plain; Shift fixes the base there: towards 0.6 gives 0.78, towards 0.0
    // gives 0.72; without Shift the pointer's own 0.0.
    expectValues({0.8f, 0.78f, 0.72f, 0.0f});
    expectOneGesture();
}

TEST_F(FaderInput, ControlClickResetsWithoutAGesture)
{
    fader->setValue(0.3f);
    fader->setDefaultValue(0.09f);
    hover(80, 200);
    input.pressKey(VK_CONTROL);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_CONTROL));
    gesture(Button::left, [&] {
        Sleep(kStepMs);
        input.release(Button::left);
    });
    input.releaseKey(VK_CONTROL);
    expectValues({0.09f});
    EXPECT_EQ(countHostCalls(audioMasterBeginEdit), 0);
    EXPECT_EQ(countHostCalls(audioMasterEndEdit), 0);
}

TEST_F(FaderInput, RightButtonAloneDoesNothing)
{
    fader->setValue(0.3f);
    hover(80, 110);
    gesture(Button::right, [&] {
        moveTo(80, 200);
        input.release(Button::right);
    });
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(fader->getValue(), 0.3f);
    EXPECT_TRUE(RecordingHost::edits().empty());
}

TEST_F(FaderInput, WheelThroughTheEditorStepsTheFaderUnderThePointer)
{
    fader->setValue(0.5f);
    hover(80, 150);
    EXPECT_TRUE(rig.editor()->onWheel(1.0f));
    EXPECT_NEAR(fader->getValue(), 0.6f, 1e-6);

    input.pressKey(VK_SHIFT);
    HostWindow::pump();
    ASSERT_TRUE(isDown(VK_SHIFT));
    EXPECT_TRUE(rig.editor()->onWheel(-1.0f));
    input.releaseKey(VK_SHIFT);
    EXPECT_NEAR(fader->getValue(), 0.59f, 1e-6);

    for (int i = 0; i < 6; ++i)
        rig.editor()->onWheel(1.0f);
    EXPECT_EQ(fader->getValue(), 1.0f);
    EXPECT_EQ(listener.changes.size(), 7u); // 0.6, 0.59, 0.69 ... 0.99, 1.0: the last step changes nothing
    EXPECT_TRUE(RecordingHost::edits().empty());
}

} // namespace
