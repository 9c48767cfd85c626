#include "EditorDriver.h"

#include <thread>

namespace {

constexpr DWORD kIdleEveryMs = 15;
constexpr int kDragSteps = 12;
constexpr DWORD kStepMs = 25;

// Wine resets modifiers on the first key event after a window maps and on every
// move: focus the window, settle, and press once more if it was dropped.
bool pressModifier(const HostWindow& host, InputSender& input, int virtualKey)
{
    host.activate();
    for (int attempt = 0; attempt < 3; ++attempt) {
        InputSender::settleKeyboard();
        input.pressKey(virtualKey);
        HostWindow::pump();
        if (GetAsyncKeyState(virtualKey) & 0x8000)
            return true;
        input.releaseKey(virtualKey);
    }
    return false;
}

} // namespace

void EditorDriver::idleFor(DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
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
bool EditorDriver::play(const MouseAction& action, std::string& error)
{
    using Button = InputSender::Button;
    const Button button = action.right ? Button::right : Button::left;
    input.moveTo(toScreen(action.from));
    idleFor(30);
    if (action.modifier && !pressModifier(host, input, action.modifier)) {
        error = "the display dropped the modifier key";
        return false;
    }
    std::atomic<bool> done{false};
    input.press(button);
    std::thread mover([&] {
        Sleep(60);
        if (action.kind == MouseAction::Kind::drag)
            for (int step = 1; step <= kDragSteps; ++step) {
                const POINT p{action.from.x + (action.to.x - action.from.x) * step / kDragSteps,
                              action.from.y + (action.to.y - action.from.y) * step / kDragSteps};
                input.moveTo(toScreen(p));
                Sleep(kStepMs);
            }
        Sleep(60);
        input.release(button);
        done = true;
    });
    idleUntil(done);
    mover.join();
    if (action.modifier)
        input.releaseKey(action.modifier);
    idleFor(60);
    error = input.failure();
    return error.empty();
}
