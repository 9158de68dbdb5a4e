// The monitor's five notification sounds: each wave file of the "sounds" folder is read into a
// slot of its own at start-up, so that playing one during a call never touches the file system.
#pragma once

#include <ce/types.h>

enum SoundSlot : int {
    SOUND_AFTERCALL_RESUME = 0,   // "acr.wav": audio was switched back on after a call
    SOUND_AUTO_SMS = 1,           // "asms.wav": the reply text went to a rejected caller
    SOUND_AUTO_ANSWER = 2,        // "icc.wav": an incoming call was answered
    SOUND_AUTO_REJECT = 3,        // "icr.wav": an incoming call was rejected
    SOUND_AUTO_SPEAKERPHONE = 4,  // "spka.wav": the speakerphone went on when a call connected
};
inline constexpr int SOUND_SLOT_COUNT = 5;

// The file of each slot, in slot order; they are loaded in this order.
inline constexpr const char16_t* SOUND_FILES[SOUND_SLOT_COUNT] = {
    u"acr.wav", u"asms.wav", u"icc.wav", u"icr.wav", u"spka.wav"};
inline constexpr WCHAR SOUND_FOLDER[] = u"sounds";

// Reads the whole file at path into the slot; 1 when loaded. A slot of 5 or more, a file that
// cannot be opened (the slot keeps what it held), or one that cannot be read whole or whose
// wave header claims more bytes than the file holds (the slot is then empty) gives 0.
int LoadSoundSlot(const WCHAR* path, int slot);
// Logs the request and starts playing the slot's sound in memory, asynchronously, replacing a
// sound that plays; 1 when the slot held a sound, 0 for an empty slot or one out of range.
int PlayKBSoundMem(int slot);
// Empties all five slots.
void FreeSoundSlots();
