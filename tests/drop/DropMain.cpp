// Drag and drop needs OLE on the GUI thread, as the editor base sets it up.
#include "module/ModuleInstance.h"

#include <gtest/gtest.h>

#include <ole2.h>

int main(int argc, char** argv)
{
    moduleInstance = GetModuleHandleA(nullptr);
    OleInitialize(nullptr);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
