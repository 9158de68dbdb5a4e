// The device's wave output devices and the phone's speakerphone. "Audio Output" is always there;
// "Bluetooth Advanced Audio Output" follows the Bluetooth radio and takes the message that starts
// or stops A2DP streaming, which the Bluetooth stack carries out. The speakerphone is one switch,
// toggled through "WAV1:" and set through the phone-services library.
#pragma once

#include "server/bluetooth_stack.h"

#include <ce/wave.h>

#include <cstdint>

namespace handheld {

class WaveDevices {
  public:
    explicit WaveDevices(BluetoothStack& stack) : stack_(stack) {}

    // 2 while the radio is on, else 1.
    uint32_t Count() const;
    // MMSYSERR_BADDEVICEID for an index past the list.
    MMRESULT Capabilities(uint32_t index, WAVEOUTCAPSW& caps) const;
    // A driver message to the device of that index (see WODM_BT_A2DP_STREAM in ce/wave.h).
    MMRESULT Message(uint32_t index, uint32_t message, uint64_t param1, uint64_t param2);

    bool speakerphone() const { return speakerphone_; }
    void SetSpeakerphone(bool on) { speakerphone_ = on; }
    void ToggleSpeakerphone() { speakerphone_ = !speakerphone_; }

  private:
    BluetoothStack& stack_;
    bool speakerphone_ = false;
};

}  // namespace handheld
