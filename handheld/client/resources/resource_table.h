// Lookups into the registered resource tables that the icon and menu code share.
#pragma once

#include <ce/resource.h>

namespace ce::resources {

// The icon group `id` of the module's table, or nullptr.
const CE_ICON_RESOURCE* FindIconResource(HINSTANCE instance, UINT id);

// The cursors LoadCursorW hands out.
bool IsWaitCursor(HCURSOR cursor);
bool IsKnownCursor(HCURSOR cursor);

}  // namespace ce::resources
