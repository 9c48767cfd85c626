// The class tests load the editor's pictures from the test program itself.
#include "module/ModuleInstance.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    moduleInstance = GetModuleHandleA(nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
