// The Settings items: each switches one byte of the settings record, applies the rules and side
// effects of that setting, saves "config.dat" and tells the monitor.
#pragma once

#include <ce/types.h>

// Switches settings byte n (0..13) and runs everything that goes with it.
void RunSettingCommand(int n);

// The registry places the Settings items write.
inline constexpr WCHAR TODAY_ITEM_KEY[] = u"SOFTWARE\\Microsoft\\Today\\Items\\Sonvane";
inline constexpr WCHAR VOICE_COMMAND_KEY[] = u"SOFTWARE\\OEM\\VoiceCommand";
inline constexpr WCHAR PROGRAM_FILTER[] = u"exe.|knl.";
inline constexpr WCHAR PROGRAM_BROWSER_TITLE[] = u"Add Shortcut or Program";
inline constexpr WCHAR TEXT_INPUT_TITLE[] = u"TextInput";
inline constexpr int TEXT_INPUT_LIMIT = 255;
// wParam of the WM_WININICHANGE broadcast that makes the Today screen reload its items.
inline constexpr WPARAM TODAY_ITEMS_CHANGED = 0xF2;
