// Scale factors from the screen size.
#include "scale_factors.h"

#include <ce/gdi.h>

int ScaleFactorFor(int pixels, int initial) {
    switch (pixels) {
        case 240:
        case 320:
        case 400:
            return 1;
        case 480:
        case 640:
            return 2;
        default:
            // Sizes without a case split here: 1024 gives 2, while 360 or 720 returns initial
            // unchanged.
            return pixels >= 800 ? 2 : initial;
    }
}

void ReadScreenSize(int* width, int* height) {
    HDC screen = GetDC(nullptr);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    // The null window borrowed the whole screen's context, which has to be given back.
    ReleaseDC(nullptr, screen);
}
