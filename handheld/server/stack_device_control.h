// The server's side of DeviceIoControl on the stack's stream devices ("BTD0:", "BAG0:",
// "WAV1:"): it reads the control code and the caller's block as the client's driver passed them
// on, checks them, asks the Bluetooth stack or the wave devices, and writes the answer the
// driver hands back to the caller. Nothing a client sends can make it read past the block.
#pragma once

#include "protocol/codec.h"
#include "server/bluetooth_stack.h"
#include "server/fault_plan.h"
#include "server/wave_devices.h"

#include <string_view>

namespace handheld {

// The fault plan's operations of the "bt" area that the device controls are, by what they do.
namespace bt_operations {
inline constexpr char kAuthenticate[] = "authenticate";  // BTD0: 21
inline constexpr char kList[] = "list";                  // BTD0: 41 and 52
inline constexpr char kPrepare[] = "prepare";            // BTD0: 45
inline constexpr char kConnect[] = "connect";            // BTD0: 49
inline constexpr char kClose[] = "close";                // BTD0: 51
inline constexpr char kSignal[] = "signal";              // BTD0: 59
inline constexpr char kSco[] = "sco";                    // BAG0: 1 and 2
inline constexpr char kSpeakerphone[] = "speakerphone";  // WAV1: and the phone services
inline constexpr char kA2dp[] = "a2dp";                  // waveOutMessage 517
inline constexpr char kSound[] = "sound";                // PlaySoundW
}  // namespace bt_operations

proto::DeviceControlAnswer AnswerDeviceControl(const proto::DeviceControl& control,
                                               BluetoothStack& stack, WaveDevices& waves,
                                               FaultPlan& faults);

}  // namespace handheld
