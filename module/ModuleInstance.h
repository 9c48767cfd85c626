// The module handle of the DLL that this code is linked into, stored by
// DllMain: the toolkit loads its bitmaps and registers its window class through
// it, whichever plug-in the DLL holds.
#pragma once

#include <windows.h>

extern HINSTANCE moduleInstance;
