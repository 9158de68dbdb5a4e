// "\Windows\today.exe": the Today screen, the first program the handheld starts.
#include "today_screen.h"

#include <ce/module.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return handheld::programs::RunTodayScreen(instance);
}
