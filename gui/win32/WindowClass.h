// The toolkit's window class: one per loaded copy of the library, shared by all
// its editors and registered while at least one Frame has a window.
#pragma once

#include <windows.h>

bool registerWindowClass();
void unregisterWindowClass();
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "Plugin" and the module handle as eight lower-case hex digits.
const char* windowClassName();
