// Silencing and restoring the ring tone. The backup is never cleared: silencing twice keeps
// the first backup, since the second finds "*none*" and saves nothing.
#include "ring_tone.h"

#include "registry_values.h"

#include <ce/registry.h>
#include <ce/wstring.h>

namespace {

// A string value of at most 520 bytes, always zero-terminated; empty when missing, of another
// type, or longer.
struct RingToneText {
    WCHAR text[REG_VALUE_SCRATCH_BYTES / sizeof(WCHAR) + 1] = {};
};

RingToneText ReadText(const WCHAR* name) {
    RingToneText value;
    if (!RegReadValue(HKEY_CURRENT_USER, RING_TONE_KEY, name, REG_SZ, value.text,
                      REG_VALUE_SCRATCH_BYTES)) {
        value.text[0] = 0;
    }
    return value;
}

void WriteText(const WCHAR* name, const WCHAR* text) {
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    RegWriteValue(HKEY_CURRENT_USER, RING_TONE_KEY, name, REG_SZ, text, bytes);
}

}  // namespace

void CO_RingTone(int restore) {
    if (restore) {
        const RingToneText backup = ReadText(RING_TONE_BACKUP_VALUE);
        if (backup.text[0] != 0) WriteText(RING_TONE_VALUE, backup.text);
        return;
    }
    const RingToneText current = ReadText(RING_TONE_VALUE);
    if (wcscmp(current.text, RING_TONE_NONE) != 0) WriteText(RING_TONE_BACKUP_VALUE, current.text);
    WriteText(RING_TONE_VALUE, RING_TONE_NONE);
}
