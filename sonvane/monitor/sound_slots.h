// The monitor's five notification sounds: wave files of the "sounds" folder beside the program,
// read into memory once at start-up so that playing one never touches the file system.
#pragma once

#include <ce/types.h>

inline constexpr int SOUND_SLOT_COUNT = 5;

// The slots and their files, loaded in this order at start-up.
enum SoundSlot : int {
    SOUND_AFTERCALL_RESUME = 0,  // "acr.wav": audio was resumed after a call
    SOUND_AUTO_SMS = 1,          // "asms.wav": the SMS reply was sent after a reject
    SOUND_AUTO_ANSWER = 2,       // "icc.wav": an incoming call was answered
    SOUND_AUTO_REJECT = 3,       // "icr.wav": an incoming call was rejected
    SOUND_SPEAKERPHONE = 4,      // "spka.wav": the speakerphone was switched on
};
inline constexpr const char16_t* SOUND_FILES[SOUND_SLOT_COUNT] = {
    u"acr.wav", u"asms.wav", u"icc.wav", u"icr.wav", u"spka.wav",
};
inline constexpr char16_t SOUNDS_FOLDER[] = u"sounds";

// Reads the whole file at path into the slot; 1 when loaded. A file that cannot be opened
// leaves the slot as it was; an unreadable one leaves it empty.
int LoadSoundSlot(const WCHAR* path, int slot);
// Plays the slot's sound asynchronously from memory (replacing a sound that plays); 1 when the
// slot held a sound, 0 when it is empty. Logs the request either way.
int PlayKBSoundMem(int slot);
// Empties all five slots.
void FreeSoundSlots();
