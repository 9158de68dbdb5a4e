// The stereo and mono switches. The Bluetooth wave output exists only while the stack is up, so
// it is looked up again at every switch; the audio gateway is opened for each switch and closed
// right after.
#include "audio_routing.h"

#include <ce/bluetooth.h>
#include <ce/files.h>
#include <ce/threads.h>
#include <ce/wave.h>
#include <ce/wstring.h>

namespace {

// The index of the last output device named "Bluetooth Advanced Audio Output"; false when
// there is none. Devices whose capabilities cannot be read are passed over.
bool FindBluetoothOutput(UINT* index) {
    const UINT count = waveOutGetNumDevs();
    bool found = false;
    for (UINT device = 0; device < count; ++device) {
        WAVEOUTCAPSW caps = {};
        if (waveOutGetDevCapsW(device, &caps, sizeof(caps)) != MMSYSERR_NOERROR) continue;
        caps.szPname[MAXPNAMELEN - 1] = 0;  // a driver's name is not trusted to end
        if (wcscmp(caps.szPname, BT_WAVE_OUTPUT_NAME) == 0) {
            *index = device;
            found = true;
        }
    }
    return found;
}

}  // namespace

int CO_SetA2DP(int on) {
    UINT device = 0;
    if (!FindBluetoothOutput(&device)) return 0;
    const MMRESULT result =
        waveOutMessage(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)),
                       WODM_BT_A2DP_STREAM, on ? 1 : 0, 0);
    return result == MMSYSERR_NOERROR ? 1 : 0;
}

int CO_SetMono(int on) {
    // Without a gateway the handle is invalid and the control call fails, as does the switch.
    HANDLE gateway = CreateFileW(BAG_DEVICE_NAME, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(gateway, on ? IOCTL_BAG_OPEN_AUDIO : IOCTL_BAG_CLOSE_AUDIO,
                                      nullptr, 0, nullptr, 0, &returned, nullptr);
    if (gateway != INVALID_HANDLE_VALUE) CloseHandle(gateway);
    return done ? 1 : 0;
}
