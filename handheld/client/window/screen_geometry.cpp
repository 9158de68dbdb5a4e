// The screen geometry rule of the handheld: bars of 26 x scale pixels, scale 2 on screens 480
// pixels wide or more.
#include <ce/handheld.h>
#include <ce/window.h>

namespace ce {

int ScreenScale() {
    return Profile().screenWidth >= 480 ? 2 : 1;
}

int TaskbarHeight() {
    return 26 * ScreenScale();
}

}  // namespace ce
