// The toolkit registers its class and loads its pictures through moduleInstance;
// in a test program that is the program itself.
#include "module/ModuleInstance.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    moduleInstance = GetModuleHandleA(nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
