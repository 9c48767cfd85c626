// The few services of the system around the window that the toolkit needs,
// one source per back end (gui/win32/SystemServices.cpp, gui/x11/...).
#pragma once

#include <cstdint>

// A millisecond count that wraps at 2^32, and a sleep of the calling thread.
uint32_t systemTicks();
void systemSleep(uint32_t milliseconds);

// Sets the calling thread up for the editor (OLE, which drag and drop needs,
// on Windows); true when it must be undone with leaveGuiThread.
bool enterGuiThread();
void leaveGuiThread(bool entered);

// Dispatches at most one waiting paint message of the calling thread, so the
// window stays drawn while a control tracks the mouse in a loop.
void dispatchWaitingPaint();

// Opens an address in the user's default program; never waits for it.
void openAddress(const char* url);
