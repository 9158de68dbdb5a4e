// The Bluetooth class-of-device value of a paired device: whether it is an audio device, and its
// decoding into the log (service classes, major and minor device class).
#pragma once

#include <ce/types.h>

// The Audio/Video major device class, in bits 8 to 12 of the value.
inline constexpr DWORD COD_MAJOR_MASK = 0x1F00;
inline constexpr DWORD COD_MAJOR_AUDIO_VIDEO = 0x400;

// 1 when the major device class is Audio/Video, else 0; logs the question and the answer.
int IsHID_BTHeadset(DWORD classOfDevice);

// Writes the decoding of the value to the log, one line per finding; no result.
void DecodeCOD(DWORD classOfDevice);
