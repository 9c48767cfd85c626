/*
 * Sends key and cursor reads through two replaceable function pointers, which start out as the
 * system's.
 */
#include "MouseInput.h"

namespace {

MouseInput::KeyStateReader keyStateReader = GetAsyncKeyState;
MouseInput::CursorReader cursorReader = GetCursorPos;

} // namespace

void MouseInput::install(KeyStateReader keyState, CursorReader cursor)
{
    // Each reader falls back on its own, so a test can replace just one.
    keyStateReader = keyState ? keyState : GetAsyncKeyState;
    cursorReader = cursor ? cursor : GetCursorPos;
}

void MouseInput::useSystem() { install(nullptr, nullptr); }

SHORT MouseInput::keyState(int virtualKey) { return keyStateReader(virtualKey); }

bool MouseInput::cursorPosition(POINT& screenPosition) { return cursorReader(&screenPosition) != FALSE; }
