/*
 * Plays mouse actions on a plug-in's editor through real system input, while this thread keeps
 * pumping messages and sending effEditIdle. A play moves to the start point, presses the modifier
 * if there is one, then the button; a second thread makes the moves and the release. The atomic
 * done flag tells the idling thread when the release has been sent.
 */
#include "EditorDriver.h"

#include <thread>

namespace {

constexpr DWORD kIdleEveryMs = 15;
constexpr int kDragSteps = 12;
constexpr DWORD kStepMs = 25;

void sendInput(INPUT& input) { SendInput(1, &input, sizeof input); }

void moveTo(POINT screen)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // 0..65535 over the screen; rounding up lands exactly on the pixel.
    input.mi.dx = static_cast<LONG>((screen.x * 65536LL + GetSystemMetrics(SM_CXSCREEN) - 1) /
                                    GetSystemMetrics(SM_CXSCREEN));
    // On a screen 1080 high, y = 1 becomes 66615 / 1080 = 61, which maps back to pixel 1; rounding
    // down would give 60 and land on pixel 0.
    input.mi.dy = static_cast<LONG>((screen.y * 65536LL + GetSystemMetrics(SM_CYSCREEN) - 1) /
                                    GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    sendInput(input);
}

void button(bool right, bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                             : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    sendInput(input);
}

void key(int virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    sendInput(input);
}

// Wine resets modifiers on the first key event after a window maps and on every
// move: focus the window, settle, and press once more if it was dropped.
bool pressModifier(const HostWindow& host, int virtualKey)
{
    host.activate();
    for (int attempt = 0; attempt < 3; ++attempt) {
        HostWindow::pump();
        Sleep(100);
        HostWindow::pump();
        key(virtualKey, true);
        HostWindow::pump();
        // The high bit says that the key is down now.
        if (GetAsyncKeyState(virtualKey) & 0x8000)
            return true;
        // Released before the next try, so a false return leaves no key held.
        key(virtualKey, false);
    }
    return false;
}

} // namespace

void EditorDriver::idleFor(DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < milliseconds) {
        HostWindow::pump();
        plugin.dispatch(effEditIdle);
        Sleep(kIdleEveryMs);
    }
    HostWindow::pump();
}

void EditorDriver::idleUntil(const std::atomic<bool>& done) const
{
    while (!done.load()) {
        HostWindow::pump();
        plugin.dispatch(effEditIdle);
        Sleep(2);
    }
    HostWindow::pump();
}

POINT EditorDriver::toScreen(POINT client) const
{
    ClientToScreen(editor, &client);
    return client;
}

// The press on this thread, where the editor's tracking loop then runs inside
// the button-down message; the moves and the release from a second thread.
bool EditorDriver::play(const MouseAction& action, std::string& error) const
{
    moveTo(toScreen(action.from));
    idleFor(30);
    // Fails before the button goes down and before the thread exists, so there is nothing to undo.
    if (action.modifier && !pressModifier(host, action.modifier)) {
        error = "the display dropped the modifier key";
        return false;
    }
    std::atomic<bool> done{false};
    // Sent before the mover starts, so the press comes ahead of its moves and release.
    button(action.right, true);
    std::thread mover([&] {
        Sleep(60);
        if (action.kind == MouseAction::Kind::drag)
            for (int step = 1; step <= kDragSteps; ++step) {
                // Multiplying before dividing keeps short drags moving: over 7 pixels, step 6
                // gives 42 / 12 = 3 and step 12 exactly 7, while 7 / 12 first would stay at 0.
                const POINT p{action.from.x + (action.to.x - action.from.x) * step / kDragSteps,
                              action.from.y + (action.to.y - action.from.y) * step / kDragSteps};
                moveTo(toScreen(p));
                Sleep(kStepMs);
            }
        Sleep(60);
        button(action.right, false);
        done = true;
    });
    idleUntil(done);
    // The thread uses done and action by reference, so it must end before this call returns. The
    // modifier is let go only afterwards, so it is still down when the button is released.
    mover.join();
    if (action.modifier)
        key(action.modifier, false);
    idleFor(60);
    return true;
}
