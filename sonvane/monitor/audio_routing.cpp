// The stereo and mono switches. This handheld has no wave output devices and no audio gateway
// yet, so both switches fail, as they do on a device whose Bluetooth stack is down.
#include "audio_routing.h"

int CO_SetA2DP(int) {
    return 0;
}

int CO_SetMono(int) {
    return 0;
}
