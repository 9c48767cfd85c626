// The pictures live in the test program, so the toolkit loads them from it.
#include "module/ModuleInstance.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    moduleInstance = GetModuleHandleA(nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
