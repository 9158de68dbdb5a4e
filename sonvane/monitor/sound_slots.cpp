// Loading, playing and freeing the notification sounds.
#include "sound_slots.h"

#include "debug_log.h"
#include "monitor_state.h"

#include <ce/files.h>
#include <ce/wave.h>

#include <cstdio>
#include <memory>
#include <new>

namespace {

struct Sound {
    std::unique_ptr<BYTE[]> bytes;  // the whole file, header included; null when empty
    long size = 0;
};
Sound g_Sounds[SOUND_SLOT_COUNT];

bool ValidSlot(int slot) {
    return slot >= 0 && slot < SOUND_SLOT_COUNT;
}

}  // namespace

int LoadSoundSlot(const WCHAR* path, int slot) {
    if (!ValidSlot(slot) || path == nullptr) return 0;
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return 0;
    Sound& sound = g_Sounds[slot];
    sound = Sound{};
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    bool loaded = false;
    if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
        std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
        if (bytes &&
            fread(bytes.get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
            sound.bytes = std::move(bytes);
            sound.size = size;
            loaded = true;
        }
    }
    fclose(file);
    return loaded ? 1 : 0;
}

int PlayKBSoundMem(int slot) {
    DebugLog(u"PlayKBSoundMem(%d)", slot);
    if (!ValidSlot(slot) || !g_Sounds[slot].bytes) return 0;
    // The platform validates the image; what it answers is not looked at.
    PlaySoundW(reinterpret_cast<LPCWSTR>(g_Sounds[slot].bytes.get()), g_Monitor.instance,
               SND_MEMORY | SND_ASYNC);
    return 1;
}

void FreeSoundSlots() {
    for (Sound& sound : g_Sounds) sound = Sound{};
}
