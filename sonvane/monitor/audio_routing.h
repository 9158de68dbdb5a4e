// The two switches that move the phone's audio to and from the Bluetooth headset: stereo output
// over A2DP through the Bluetooth wave output device, and mono (call) audio over the audio
// gateway's SCO link. Neither names a device: each acts on the one path the platform offers.
// Neither logs; the callers log the outcome.
#pragma once

// The wave output device that streams to a stereo headset, by its name.
inline constexpr char16_t BT_WAVE_OUTPUT_NAME[] = u"Bluetooth Advanced Audio Output";

// on nonzero switches on, 0 off. 1 when done, 0 when it failed.
int CO_SetA2DP(int on);
int CO_SetMono(int on);
