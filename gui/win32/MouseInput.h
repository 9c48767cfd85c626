// Where the canvas reads the mouse buttons, the modifier keys and the cursor.
// By default these are the system's GetAsyncKeyState and GetCursorPos. A test
// may install its own readers (declared WINAPI, like the system's) to drive
// exact state tables, and must put the system's back with useSystem() after;
// tests/fixtures/win/ScriptedMouse does both. Canvas::pollMouseButtons reads
// VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU, in that
// order, once each per call. GUI thread only.
#pragma once

#include <windows.h>

class MouseInput {
public:
    using KeyStateReader = SHORT(WINAPI*)(int virtualKey);
    using CursorReader = BOOL(WINAPI*)(POINT* screenPosition);

    // A null reader means the system's own.
    static void install(KeyStateReader keyState, CursorReader cursor);
    static void useSystem();

    // The high bit of the result is set while the key is down.
    static SHORT keyState(int virtualKey);
    static bool cursorPosition(POINT& screenPosition);
};
