// Holds Wine's desktop process open for a whole test run, so that each GUI test
// process does not pay for starting and stopping it.
#include <windows.h>

int main()
{
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
