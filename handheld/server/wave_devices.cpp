// WaveDevices: the two output devices' capability records and the streaming message.
#include "server/wave_devices.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace handheld {
namespace {

// Describes the wave outputs from a fixed table and passes A2DP start and stop on to the Bluetooth
// stack. An index is checked against Count, which follows the radio, so index 1 is valid or a bad
// device depending on the radio's state at the call.
constexpr uint32_t kSpeakerIndex = 0;

struct Output {
    std::u16string_view name;
    DWORD formats;
    WORD channels;
    DWORD support;
};
// By index: the phone's own speaker plays every format; the headset's A2DP path takes 16-bit
// audio.
constexpr Output kOutputs[] = {
    {WAVE_OUT_NAME_SPEAKER, 0x00000FFF, 2, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME},
    {WAVE_OUT_NAME_BLUETOOTH,
     WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16 | WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16 | WAVE_FORMAT_4M16 |
         WAVE_FORMAT_4S16,
     2, WAVECAPS_VOLUME},
};

}  // namespace

uint32_t WaveDevices::Count() const {
    return stack_.radioOn() ? 2 : 1;
}

MMRESULT WaveDevices::Capabilities(uint32_t index, WAVEOUTCAPSW& caps) const {
    if (index >= Count()) return MMSYSERR_BADDEVICEID;
    const Output& output = kOutputs[index];
    std::memset(&caps, 0, sizeof caps);
    caps.wMid = 1;
    caps.wPid = static_cast<WORD>(index + 1);
    caps.vDriverVersion = 0x0100;
    // Leaves room for the terminator, which the memset above has already put in place.
    size_t length = std::min<size_t>(output.name.size(), MAXPNAMELEN - 1);
    std::copy_n(output.name.data(), length, caps.szPname);
    caps.dwFormats = output.formats;
    caps.wChannels = output.channels;
    caps.dwSupport = output.support;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveDevices::Message(uint32_t index, uint32_t message, uint64_t param1, uint64_t param2) {
    if (index >= Count()) return MMSYSERR_BADDEVICEID;
    // The speaker refuses every message, and the headset all but the streaming one, before the
    // parameters are looked at.
    if (index == kSpeakerIndex || message != WODM_BT_A2DP_STREAM) return MMSYSERR_NOTSUPPORTED;
    if (param1 > 1 || param2 != 0) return MMSYSERR_INVALPARAM;
    uint32_t error = param1 == 1 ? stack_.StartStreaming() : stack_.StopStreaming();
    // The stack's own error code is not passed on; a failure becomes the general MMSYSERR_ERROR.
    return error == ERROR_SUCCESS ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

}  // namespace handheld
