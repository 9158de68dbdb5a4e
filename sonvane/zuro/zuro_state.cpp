// The library-wide state and the bounded reading of the host's document.
#include "zuro_state.h"

#include "artwork_list.h"
#include "grid_paint.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "grid_transition.h"

#include <algorithm>

namespace {

// Both the static initialiser of g_Zuro and ResetZuroLibrary copy this, so a reset window state
// cannot drift from the one at load. Selection 4 is page 0 * 9 + cell 4.
constexpr GridWindowState kInitialState = {
    .hwnd = nullptr,
    .topMenuBar = nullptr,
    .pageMenuBar = nullptr,
    .lastPageMenuBar = nullptr,
    .m_uItemWidth = 0,
    .m_uItemHeight = 0,
    .b_gPortrait = 0,
    .selection = GRID_CENTRE_CELL,
    .openGroup = 0,
    .level = GRID_LEVEL_TOP,
    .page = 0,
    .transition = 0,
    .pageCount = 0,
    .swipeArmed = 0,
    .swipeDirection = 0,
    .clientWidth = 0,
    .clientHeight = 0,
};

}  // namespace

ZuroLibrary g_Zuro = {
    .document = nullptr,
    .callback = nullptr,
    .registryPath = {},
    .SFx = 1,
    .SFy = 1,
    .hostInstance = nullptr,
    .window = nullptr,
    .classAtom = 0,
    .state = kInitialState,
    .debugSwitch = 0,
    .lastKeyTime = 0,
};

void ResetZuroLibrary() {
    FreeArtwork();
    ReleasePaintBuffers();
    ReleaseSnapshot();
    ReleaseTheme();
    ResetPulse();
    g_Zuro.document = nullptr;
    g_Zuro.callback = nullptr;
    // A zero in the first character is enough to make the path an empty string; the characters
    // after it stay.
    g_Zuro.registryPath[0] = 0;
    g_Zuro.SFx = 1;
    g_Zuro.SFy = 1;
    g_Zuro.hostInstance = nullptr;
    // This only forgets the handle; destroying the window is left to Zuro_Destroy.
    g_Zuro.window = nullptr;
    g_Zuro.classAtom = 0;
    g_Zuro.state = kInitialState;
    g_Zuro.debugSwitch = 0;
    g_Zuro.lastKeyTime = 0;
}

namespace {

// When the library is unloaded its pictures, snapshot and buffers go with it.
struct ReleaseAtUnload {
    ~ReleaseAtUnload() {
        FreeArtwork();
        ReleaseSnapshot();
        ReleaseTheme();
        ReleasePaintBuffers();
    }
};
// Exists only for its destructor, which runs with the library's static destructors.
const ReleaseAtUnload g_releaseAtUnload;

}  // namespace

int AskHost(int code, void* data, int size) {
    if (!g_Zuro.callback) return 1;
    return g_Zuro.callback(code, data, size);
}

int DocumentGroupCount() {
    if (!g_Zuro.document) return 0;
    // Caps the top end only: a claimed 12 gives 10, and 3 stays 3.
    return std::min<int>(g_Zuro.document->groupCount, SHELL_MAX_GROUPS);
}

const ShellGroup* DocumentGroup(int g) {
    // Without a document the count is 0, so every index is refused here and the null document is
    // never dereferenced below.
    if (g < 0 || g >= DocumentGroupCount()) return nullptr;
    return &g_Zuro.document->groups[g];
}

int DocumentItemCount(int g) {
    const ShellGroup* group = DocumentGroup(g);
    if (!group) return 0;
    return std::min<int>(group->itemCount, SHELL_MAX_ITEMS);
}

const ShellItem* DocumentItem(int g, int k) {
    // A bad g makes the count 0, which refuses every k before groups[g] is indexed. With 25 items
    // claimed, k = 18 is the last accepted.
    if (k < 0 || k >= DocumentItemCount(g)) return nullptr;
    return &g_Zuro.document->groups[g].items[k];
}
