/*
 * Holds the module handle, null until DllMain stores it.
 */
#include "ModuleInstance.h"

HINSTANCE moduleInstance = nullptr;
