#include "ModuleInstance.h"

// Runs under the loader lock: it only records the handle.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID)
{
    moduleInstance = instance;
    return TRUE;
}
