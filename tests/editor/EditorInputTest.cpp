// Real mouse and keyboard input (SendInput) on the real DLL's editor, in a
// top-most host window: the host callbacks each gesture produces, and what the
// editor shows afterwards.
#include "EditorInputTable.h"
#include "EditorScreen.h"
#include "PluginEditor.h"
#include "UrlRecording.h"
#include "tools/flickhost/window/HostWindow.h"
#include "tools/flickhost/window/InputSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Only x is used from these two points; a gesture takes its row from the table.
constexpr Point kLeapX{input_table::kLeapX, 0};
constexpr Point kPolarizeX{input_table::kPolarizeX, 0};

// One expected or recorded host call. Values are compared exactly, so a wanted float must be the
// same float the editor sends, not just a near one.
struct Call {
    VstInt32 opcode;
    VstInt32 index;
    float value;
    bool operator==(const Call& o) const { return opcode == o.opcode && index == o.index && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << "{" << c.opcode << ", " << c.index << ", " << c.value << "}";
}

// The gesture and automation calls, in order; automation with its value.
std::vector<Call> editCalls()
{
    // Begin and end calls get the value 0 whatever their opt held, so a test can write them as
    // {opcode, index, 0}. Other opcodes are left out.
    std::vector<Call> out;
    for (const HostCall& c : RecordingHost::edits())
        if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit)
            out.push_back({c.opcode, c.index, 0.0f});
        else if (c.opcode == audioMasterAutomate)
            out.push_back({c.opcode, c.index, c.opt});
    return out;
}

// Opens the DLL's editor in a real window for each test and drives it with system-wide input. A
// test sends gestures, then checks the recorded calls, the parameters and the pixels. The recorder
// is shared static state, so SetUp empties it last.
class EditorInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = std::make_unique<PluginEditor>();
        ASSERT_TRUE(*plugin);
        // Needs the plugin first: the pictures are decoded from the very module whose editor is
        // being tested.
        pictures = std::make_unique<EditorPictures>(plugin->module());
        host = std::make_unique<HostWindow>(100, 100, 417, 403);
        ASSERT_TRUE(*host) << host->failure();
        // Real input goes to whatever window lies under the pointer, so the host must stay above
        // the others on the desktop.
        SetWindowPos(host->get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(plugin->open(host->get()));
        HostWindow::pump();
        UpdateWindow(host->get());
        plugin->idle();
        plugin->idle();
        editor = PluginEditor::editorWindow(host->get());
        ASSERT_NE(editor, nullptr);
        // Drops the calls recorded while the editor opened, so that a test's list starts with its
        // own gesture.
        RecordingHost::reset();
    }
    void TearDown() override
    {
        // Input state belongs to the whole system and would outlast the test, so buttons and keys
        // are let go first. The editor then closes while its parent window still exists, and the
        // plugin goes last. googletest runs this even when an assertion in SetUp failed.
        input.releaseAll();
        EXPECT_EQ(input.failure(), "");
        if (plugin)
            plugin->close();
        host.reset();
        plugin.reset();
    }

    // Editor pixels to screen pixels, which the input sender's moves are given in. It asks for the
    // window's position at each call, so it needs the editor handle that SetUp found.
    POINT screen(Point p) const
    {
        POINT s{p.x, p.y};
        ClientToScreen(editor, &s);
        return s;
    }
    // Presses at from, moves through path from a second thread while the editor's
    // tracking loop runs on this one, then releases. whileHeld runs on the second
    // thread just before the release. A modifier key goes down after the last
    // move before the press: every move resets Wine's modifiers.
    void gesture(Point from, std::vector<Point> path = {}, const std::function<void()>& whileHeld = nullptr,
                 int modifier = 0)
    {
        input.moveTo(screen(from));
        HostWindow::pump();
        if (modifier) {
            host->activate();
            InputSender::settleKeyboard();
            input.pressKey(modifier);
            HostWindow::pump();
            // The high bit means the key is down now. A failure here returns from gesture alone,
            // before any button is pressed, and the calling test goes on.
            ASSERT_TRUE(GetAsyncKeyState(modifier) & 0x8000) << "Wine dropped the key";
        }
        std::atomic<bool> done{false};
        // Sent before the second thread starts, but acted on only when the pump below dispatches
        // it. That dispatch may not return until the button is released, which is why the moves
        // and the release have to come from another thread.
        input.press(InputSender::Button::left);
        std::thread mover([&] {
            // Leaves time for the press to be dispatched, so that the first move arrives while the
            // fader is already tracking.
            Sleep(60);
            for (const Point& p : path) {
                input.moveTo(screen(p));
                // Windows merges mouse moves that are still waiting in the queue; the pause gives
                // the editor a chance to see each row.
                Sleep(30);
            }
            Sleep(60);
            if (whileHeld)
                whileHeld();
            input.release(InputSender::Button::left);
            // Set after the release has been sent, so this thread keeps pumping until then. The
            // flag is atomic because both threads use it.
            done = true;
        });
        while (!done) {
            HostWindow::pump();
            Sleep(2);
        }
        // The second thread holds references to path, done and whileHeld, so it must end before
        // they go out of scope.
        mover.join();
        if (modifier)
            input.releaseKey(modifier);
        // The loop may stop with the release still queued. This pump delivers it, and idle then
        // lets the editor draw what changed before a test reads its pixels.
        HostWindow::pump();
        plugin->idle();
    }
    // Checks the text by its pixels: the same words are drawn over the bare background and only
    // the leap display's rectangle is compared.
    void expectLeapDisplay(const char* text)
    {
        const art::Picture expected = withDisplayText(pictures->background, art::kLeapDisplay, text);
        EXPECT_EQ(differenceIn(grabEditor(editor), expected, art::kLeapDisplay), "") << "\"" << text << "\"";
    }

    std::unique_ptr<PluginEditor> plugin;
    std::unique_ptr<EditorPictures> pictures;
    std::unique_ptr<HostWindow> host;
    HWND editor = nullptr;
    InputSender input;
};

TEST_F(EditorInput, LeapPressAtY110AutomatesPoint8InsideOneGesture)
{
    gesture(Point{kLeapX.x, input_table::kPressRow});
    const std::vector<Call> expected{{audioMasterBeginEdit, 0, 0.0f},
                                     {audioMasterAutomate, 0, input_table::kPressValue},
                                     {audioMasterEndEdit, 0, 0.0f}};
    EXPECT_EQ(editCalls(), expected);
    EXPECT_EQ(plugin->getParameter(0), input_table::kPressValue);
    expectLeapDisplay(input_table::kLeapTextAtPress);
    // Only the leap fader's rectangle is compared, so the other values in this state do not affect
    // the result.
    EXPECT_EQ(differenceIn(grabEditor(editor), expectedEditor(*pictures, EditorState{input_table::kPressValue, 0.5f}),
                           art::kLeapFader),
              "");
}

TEST_F(EditorInput, DraggingThePolarizeFaderFollowsThePointerUntilRelease)
{
    std::vector<Point> path;
    for (int32_t y : input_table::kPolarizeDragRows)
        path.push_back({kPolarizeX.x, y});
    gesture(Point{kPolarizeX.x, input_table::kPolarizeDragFrom}, path);
    const std::vector<Call> calls = editCalls();
    // A begin, at least two automations and an end. The exact number is left open because moves
    // can be merged on the way.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), (Call{audioMasterBeginEdit, 1, 0.0f}));
    EXPECT_EQ(calls.back(), (Call{audioMasterEndEdit, 1, 0.0f}));
    const float last = input_table::kPolarizeDragLast;
    EXPECT_EQ(calls[calls.size() - 2], (Call{audioMasterAutomate, 1, last}));
    // Index 1 is the value at the press and the last entry is the end call, so the loop compares
    // neighbouring automations only. Rows 110, 150, 200 and 240 give about 0.8, 0.584, 0.314 and
    // 0.097; with all of them seen, i runs from 2 to 4.
    for (size_t i = 2; i + 1 < calls.size(); ++i)
        EXPECT_LT(calls[i].value, calls[i - 1].value) << "falling as the pointer goes down";
    EXPECT_EQ(differenceIn(grabEditor(editor), expectedEditor(*pictures, EditorState{0.0f, last}), art::kPolarizeFader),
              "");
}

TEST_F(EditorInput, ControlClickRestoresTheDefaultsWithoutAGesture)
{
    // Both values are moved away from what the clicks should restore, so that a click without
    // effect shows. The reset below drops whatever this setup recorded.
    plugin->setParameter(0, 0.8f);
    plugin->setParameter(1, 0.9f);
    plugin->idle();
    RecordingHost::reset();
    // A plain press at row 200 would give 1 - 127 / 185, about 0.314, so neither 0.09 nor 0.5 can
    // come from the pointer's position.
    gesture(Point{kLeapX.x, input_table::kResetRow}, {}, nullptr, VK_CONTROL);
    gesture(Point{kPolarizeX.x, input_table::kResetRow}, {}, nullptr, VK_CONTROL);
    const std::vector<Call> expected{{audioMasterAutomate, 0, input_table::kLeapReset},
                                     {audioMasterAutomate, 1, input_table::kPolarizeReset}};
    EXPECT_EQ(editCalls(), expected);
    expectLeapDisplay(input_table::kLeapTextAtReset);
}

TEST_F(EditorInput, ImplodeSendsOnePointZeroZeroZeroOneThenZero)
{
    gesture(input_table::kImplodeCentre);
    EXPECT_EQ(plugin->getParameter(2), input_table::kImplodeOn);
    EXPECT_EQ(differenceIn(grabEditor(editor),
                           expectedEditor(*pictures, EditorState{0.0f, 0.5f, input_table::kImplodeOn}),
                           art::kImplodeButton),
              "")
        << "on";
    // The recorder is not emptied between the clicks, so the list below covers both gestures, on
    // and then off.
    gesture(input_table::kImplodeCentre);
    const std::vector<Call> expected{{audioMasterBeginEdit, 2, 0.0f},
                                     {audioMasterAutomate, 2, input_table::kImplodeOn},
                                     {audioMasterEndEdit, 2, 0.0f},
                                     {audioMasterBeginEdit, 2, 0.0f},
                                     {audioMasterAutomate, 2, input_table::kImplodeOff},
                                     {audioMasterEndEdit, 2, 0.0f}};
    EXPECT_EQ(editCalls(), expected);
    EXPECT_EQ(differenceIn(grabEditor(editor), expectedEditor(*pictures, EditorState{}), art::kImplodeButton), "")
        << "off";
}

TEST_F(EditorInput, TheLinkOpensTheHomePageOnceAndChangesNoParameter)
{
    UrlRecording recording;
    ASSERT_TRUE(recording);
    std::string whileHeld;
    // The pressed image exists only while the button is down, so it is grabbed on the second
    // thread just before the release. gesture joins that thread before it returns, so the string
    // is complete when it is checked.
    gesture(input_table::kLinkCentre, {}, [&] {
        whileHeld = differenceIn(grabEditor(editor),
                                 expectedEditor(*pictures, EditorState{0.0f, 0.5f, 0.0f, false, true}),
                                 art::kLinkButton);
    });
    EXPECT_EQ(whileHeld, "") << "the pressed image while held";
    EXPECT_EQ(recording.afterOpenersFinish(), std::vector<std::string>{"http://www.grimbolt.example/"});
    EXPECT_TRUE(editCalls().empty());
    // After the release the link must be back to its normal image. The displays are skipped
    // because the expected picture has no text in them.
    EXPECT_EQ(differenceOutsideDisplays(grabEditor(editor), expectedEditor(*pictures, EditorState{})), "");
}

} // namespace
