// BuildScene: the server's records turned into a ScreenScene.
#include "server/screen_scene.h"

#include <algorithm>

namespace handheld {

ScreenScene BuildScene(const SceneInputs& in) {
    ScreenScene scene;
    // The handheld's unit is a 240-pixel-wide screen; wider screens draw everything larger.
    scene.scale = std::max(1, in.screenWidth / 240);
    const auto& front = in.windows.ZOrder();
    // The z-order runs front to back, so it is walked in reverse: windows A, B, C with A in front
    // become the layers C, B, A.
    for (auto it = front.rbegin(); it != front.rend(); ++it) {
        const WindowRecord* w = in.windows.Find(*it);
        if (w == nullptr || !w->visible) continue;
        ScreenLayer layer;
        layer.left = w->rect.left;
        layer.top = w->rect.top;
        layer.right = w->rect.right;
        layer.bottom = w->rect.bottom;
        layer.surface = in.surfaces.Find(*it);
        scene.layersBackToFront.push_back(layer);
    }
    // Without a foreground window the title, the taskbar's shown flag and the wait cursor keep
    // their ScreenScene defaults.
    const WindowRecord* foreground = in.windows.Find(in.foreground);
    if (foreground != nullptr) {
        scene.taskbar.title = foreground->title;
        // Full screen is looked up by window but the wait cursor by process, so a full-screen
        // window behind the foreground one hides nothing.
        scene.taskbar.shown = in.display.fullScreen.count(in.foreground) == 0;
        scene.waitCursor = in.display.waitCursor.count(foreground->pid) != 0;
    }
    scene.taskbar.hour = in.hour;
    scene.taskbar.minute = in.minute;
    return scene;
}

}  // namespace handheld
