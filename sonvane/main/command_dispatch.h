// The command dispatch of an executed item: the Bluetooth items, the stereo and mono switches
// of a headset, the Settings items and the help pages, chosen by the item's command identifier.
#pragma once

// Runs the command of item `item` of group `group`; both indexes must lie inside the document
// (10 groups, 19 items), which OnShellEvent checks.
void DispatchCommand(int group, int item);

// The identifiers of the Settings items: 74 + n switches settings byte n.
constexpr bool IsSettingCommand(unsigned id) {
    return id >= 74 && id <= 87;
}
