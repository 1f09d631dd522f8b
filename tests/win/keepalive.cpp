// Holds Wine's desktop open for the whole test run, so CTest does not wait on its helpers.
#include <windows.h>

int main()
{
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
