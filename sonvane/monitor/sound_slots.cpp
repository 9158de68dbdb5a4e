// The sound slots. They are written only at start-up and shutdown, when no telephony event is
// delivered, and read by the event thread in between.
#include "sound_slots.h"

#include "debug_log.h"
#include "monitor_state.h"

#include <ce/files.h>
#include <ce/wave.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// The platform plays an in-memory image for as many bytes as its RIFF header says it holds. A
// file shorter than that header, or one whose header claims more bytes than the file has, would
// make it read past the slot's buffer: such a file is not taken.
constexpr long RIFF_PREAMBLE_BYTES = 8;  // "RIFF" and the length of what follows

bool HeaderFits(const BYTE* image, long size) {
    if (size < RIFF_PREAMBLE_BYTES) return false;
    if (image[0] != 'R' || image[1] != 'I' || image[2] != 'F' || image[3] != 'F') return true;
    const uint64_t rest = uint64_t{image[4]} | uint64_t{image[5]} << 8 | uint64_t{image[6]} << 16 |
                          uint64_t{image[7]} << 24;
    return rest + RIFF_PREAMBLE_BYTES <= static_cast<uint64_t>(size);
}

struct Sound {
    std::unique_ptr<BYTE[]> image;  // the whole file, header included; null when empty
    long size = 0;
};
Sound g_Slots[SOUND_SLOT_COUNT];

}  // namespace

int LoadSoundSlot(const WCHAR* path, int slot) {
    if (slot < 0 || slot >= SOUND_SLOT_COUNT) return 0;
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return 0;
    Sound& sound = g_Slots[slot];
    sound = Sound{};
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    int loaded = 0;
    if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
        std::unique_ptr<BYTE[]> image(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
        // A file that shrank or could not be read whole leaves the slot empty rather than
        // holding a cut image.
        if (image &&
            fread(image.get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size) &&
            HeaderFits(image.get(), size)) {
            sound.image = std::move(image);
            sound.size = size;
            loaded = 1;
        }
    }
    fclose(file);
    return loaded;
}

int PlayKBSoundMem(int slot) {
    DebugLog(u"PlayKBSoundMem(%d)", slot);
    if (slot < 0 || slot >= SOUND_SLOT_COUNT || !g_Slots[slot].image) return 0;
    // The platform checks the image against its own header and never reads past it.
    PlaySoundW(reinterpret_cast<LPCWSTR>(g_Slots[slot].image.get()), g_Monitor.instance,
               SND_MEMORY | SND_ASYNC);
    return 1;
}

void FreeSoundSlots() {
    for (Sound& sound : g_Slots) sound = Sound{};
}
