// The DLL's own module handle: bitmaps and the window class are looked up through it.
#pragma once

#include <windows.h>

extern HINSTANCE moduleInstance;
