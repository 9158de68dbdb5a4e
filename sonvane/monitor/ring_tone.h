// The phone's ring tone, silenced while a call arrives with headset audio on and put back
// afterwards: HKEY_CURRENT_USER "\ControlPanel\Sounds\RingTone0", value "Sound" (the current
// ring tone, "*none*" for none) and the monitor's saved copy "BackupSound".
#pragma once

inline constexpr char16_t RING_TONE_KEY[] = u"\\ControlPanel\\Sounds\\RingTone0";
inline constexpr char16_t RING_TONE_VALUE[] = u"Sound";
inline constexpr char16_t RING_TONE_BACKUP_VALUE[] = u"BackupSound";
inline constexpr char16_t RING_TONE_NONE[] = u"*none*";

// restore 1: writes the saved ring tone back to "Sound" (nothing when there is no saved one).
// restore 0: saves the current ring tone unless it is already "*none*", then sets "*none*".
void CO_RingTone(int restore);
