/*
 * Supplies the control tests with expected pixel colours, an effect with its editor and Frame, a
 * listener that logs changes and a scripted mouse. The rig works in a fixed order: the host's
 * record is cleared, the editor is created for the effect, and one of the open calls builds the
 * Frame and hands it to the editor. The listener notes the host's edit counts as each change
 * arrives, which lets a test tell whether it fell inside a gesture.
 */
#include "ControlsFixture.h"

#include "controls/Control.h"
#include "fixtures/RecordingHost.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace art {

// Red follows x and green follows y, so a picture drawn one pixel off does not match. Over the 45
// x 189 strip red peaks at 16 + 4 * 44 = 192, so the casts lose nothing.
Colour track(int32_t x, int32_t y)
{
    if (x < 8 && y >= 180)
        return colourWhite;
    return Colour{static_cast<uint8_t>(16 + 4 * x), static_cast<uint8_t>(y), 96, 0};
}

Colour handle(int32_t x, int32_t y)
{
    if (y < 4 || (20 <= x && x < 25 && 100 <= y && y < 110))
        return colourWhite;
    return Colour{240, static_cast<uint8_t>(y), static_cast<uint8_t>(8 + 2 * x), 0};
}

Colour picture(int32_t x, int32_t y)
{
    if (x < 4 && y < 4)
        return colourWhite;
    return Colour{static_cast<uint8_t>(3 * x + 1), static_cast<uint8_t>(5 * y + 1), 77, 0};
}

bool isKey(Colour c) { return c.sameRgb(colourTransparentKey); }

} // namespace art

PixelReader readWindow(HWND window, Rect area)
{
    HDC dc = GetDC(window);
    PixelReader reader(dc, area);
    ReleaseDC(window, dc);
    return reader;
}

void RecordingListener::valueChanged(Canvas* canvas, Control* control)
{
    // Recorded before the control is redrawn or marked clean, so the entry holds the state at the
    // moment of notification.
    changes.push_back({control->getTag(), control->getValue(), RecordingHost::count(audioMasterBeginEdit),
                       RecordingHost::count(audioMasterEndEdit)});
    if (then == Then::redraw)
        control->redrawIfDirty(canvas);
    else
        control->setDirty(false);
}

std::vector<float> RecordingListener::values() const
{
    std::vector<float> v;
    for (const Change& c : changes)
        v.push_back(c.value);
    return v;
}

namespace {

// Out of the way of the input tests' window, and never activated.
constexpr HostWindowStyle kPassiveHost{"passive test host", false, false, true};

} // namespace

EditorRig::EditorRig() : effect(RecordingHost::callback, 1, 3), editorBase(nullptr), framePtr(nullptr)
{
    // Runs after the effect is constructed, so any host calls made during its construction are
    // dropped from the record.
    RecordingHost::reset();
    editorBase = new RigEditor(&effect);
}

EditorRig::~EditorRig()
{
    // The editor lets go of the Frame before it is deleted, and the Frame goes before the host
    // window that is its parent. The effect, a member, outlives them all and takes the editor with
    // it.
    editorBase->adopt(nullptr);
    delete framePtr;
    host.reset();
    passiveHost.reset();
}

bool EditorRig::openWindow()
{
    passiveHost = std::make_unique<HostWindow>(760, 120, 417, 403, kPassiveHost);
    if (!*passiveHost) {
        ADD_FAILURE() << "passive host window: " << passiveHost->failure();
        return false;
    }
    return attachFrame(passiveHost->get());
}

bool EditorRig::openActiveWindow()
{
    host = std::make_unique<HostWindow>(100, 100, 417, 403);
    if (!*host) {
        ADD_FAILURE() << "EditorRig: " << host->failure();
        return false;
    }
    // Keeps other ordinary windows from covering the one that real mouse input is aimed at; the
    // flags leave its position and size alone.
    SetWindowPos(host->get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    host->activate();
    return attachFrame(host->get());
}

bool EditorRig::attachFrame(HWND parent)
{
    if (!parent)
        return false;
    framePtr = new Frame(Rect{0, 0, 417, 403}, parent, editorBase);
    editorBase->adopt(framePtr);
    UpdateWindow(parent);
    HostWindow::pump();
    // Success is judged by the Frame having a window of its own, not by the Frame object existing.
    return childWindow() != nullptr;
}

void EditorRig::openWithoutWindow()
{
    framePtr = new Frame(Rect{0, 0, 417, 403}, nullptr, editorBase);
    editorBase->adopt(framePtr);
}

HWND EditorRig::childWindow() const { return framePtr ? framePtr->getWindow() : nullptr; }

POINT EditorRig::toScreen(Point p) const
{
    POINT s{p.x, p.y};
    ClientToScreen(childWindow(), &s);
    return s;
}

int countHostCalls(VstInt32 opcode) { return RecordingHost::count(opcode); }

MouseScript::MouseScript(std::vector<int32_t> buttonStates, std::vector<Point> cursorPositions)
    : states(std::move(buttonStates)),
      positions(std::move(cursorPositions))
{
    // The callback captures this, so the script must stay at the same address while the mouse can
    // still poll.
    mouse.beforePoll = [this](ScriptedMouse&, int poll) { apply(poll); };
}

void MouseScript::apply(int poll)
{
    // Polls past the end of the script read as 0, all buttons and keys up, which lets a drag loop
    // finish.
    const int32_t s = poll < static_cast<int>(states.size()) ? states[poll] : 0;
    mouse.setDown(VK_LBUTTON, s & buttonLeft);
    mouse.setDown(VK_MBUTTON, s & buttonMiddle);
    mouse.setDown(VK_RBUTTON, s & buttonRight);
    mouse.setDown(VK_SHIFT, s & keyShift);
    mouse.setDown(VK_CONTROL, s & keyControl);
    mouse.setDown(VK_MENU, s & keyAlt);
    if (poll >= 1 && !positions.empty()) {
        // With three positions, poll 1 takes index 0, poll 3 index 2, and poll 9 stays at index 2.
        // The check for an empty list matters because size() - 1 would wrap round.
        const Point p = positions[std::min(static_cast<size_t>(poll - 1), positions.size() - 1)];
        mouse.setCursor(POINT{p.x, p.y});
    }
}
