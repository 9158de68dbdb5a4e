// Wave output and sounds: the wave output devices and their capabilities, the driver message
// that switches stereo streaming to a Bluetooth headset, PlaySoundW, and the phone's
// speakerphone (the wave device "WAV1:" and the phone-services library).
//
// The devices and the speakerphone belong to the device server, so every process sees the same
// list and the same speakerphone. Every sound played is recorded by the device (`handheld
// sounds`); it is heard on the host only while the device's screen is shown in a window.
//
// Sections: results, output devices, driver messages, sounds, the speakerphone.
#pragma once

#include <ce/types.h>

// ---- results ------------------------------------------------------------------------------------
typedef UINT MMRESULT;
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1        // the request failed (no headset to stream to, ...)
#define MMSYSERR_BADDEVICEID 2  // no output device of that index
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6  // the device server cannot be reached
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8  // the device does not know the message
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11  // a missing record or a parameter out of range

// ---- output devices -----------------------------------------------------------------------------
// The devices, by index: 0 "Audio Output", the phone's own speaker, always; 1 "Bluetooth Advanced
// Audio Output" while the Bluetooth radio is on. The list is asked of the device at every call.
#define WAVE_OUT_NAME_SPEAKER u"Audio Output"
#define WAVE_OUT_NAME_BLUETOOTH u"Bluetooth Advanced Audio Output"

// An output device as the device code passes it to waveOutMessage: the device's index in the
// list, cast to the handle type ((HWAVEOUT)(UINT_PTR)index).
struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;

#define MAXPNAMELEN 32

// Formats (dwFormats): rate in kHz (1 = 11.025, 2 = 22.05, 4 = 44.1), mono/stereo, 8/16 bits.
#define WAVE_FORMAT_1M08 0x00000001
#define WAVE_FORMAT_1S08 0x00000002
#define WAVE_FORMAT_1M16 0x00000004
#define WAVE_FORMAT_1S16 0x00000008
#define WAVE_FORMAT_2M08 0x00000010
#define WAVE_FORMAT_2S08 0x00000020
#define WAVE_FORMAT_2M16 0x00000040
#define WAVE_FORMAT_2S16 0x00000080
#define WAVE_FORMAT_4M08 0x00000100
#define WAVE_FORMAT_4S08 0x00000200
#define WAVE_FORMAT_4M16 0x00000400
#define WAVE_FORMAT_4S16 0x00000800

// Optional functions (dwSupport).
#define WAVECAPS_PITCH 0x0001
#define WAVECAPS_PLAYBACKRATE 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_SYNC 0x0010

// The capabilities record of one output device: 84 bytes.
struct WAVEOUTCAPSW {
    WORD wMid;                   // 0: maker id
    WORD wPid;                   // 2: product id
    DWORD vDriverVersion;        // 4: major version in the high byte, minor in the low byte
    WCHAR szPname[MAXPNAMELEN];  // 8: the device's name, zero-terminated
    DWORD dwFormats;             // 72: WAVE_FORMAT_* bits
    WORD wChannels;              // 76: 1 mono, 2 stereo
    WORD wReserved1;             // 78
    DWORD dwSupport;             // 80: WAVECAPS_* bits
};
typedef WAVEOUTCAPSW* LPWAVEOUTCAPSW;
static_assert(sizeof(WAVEOUTCAPSW) == 84, "the wave output capabilities record has 84 bytes");

// ---- driver messages ----------------------------------------------------------------------------
// The Bluetooth output device's message that starts (first parameter 1) or stops (0) stereo
// streaming to a headset; the second parameter is 0. Starting picks the first paired device in
// range whose audio-sink service is enabled and connects it (a baseband connection appears and
// the connections event is pulsed). MMSYSERR_NOERROR when done (also when it already streamed, or
// stopping while it did not); MMSYSERR_ERROR with no such headset or the radio off;
// MMSYSERR_INVALPARAM for another first parameter; MMSYSERR_NOTSUPPORTED on "Audio Output".
#define WODM_BT_A2DP_STREAM 0x205  // 517

// ---- sounds -------------------------------------------------------------------------------------
// PlaySoundW fails with ERROR_INVALID_DATA for an image that is not a well-formed WAV image (or
// states a length beyond 16 MB), ERROR_FILE_NOT_FOUND for a missing file, ERROR_INVALID_PARAMETER
// for flags it does not know.
#define ERROR_INVALID_DATA 13L
// PlaySoundW flags.
#define SND_SYNC 0x00000000   // return once the sound has been played
#define SND_ASYNC 0x00000001  // return at once; the sound plays on
#define SND_NODEFAULT \
    0x00000002                 // no default sound when the sound cannot be played (the
                               // device has no default sound; accepted for callers)
#define SND_MEMORY 0x00000004  // sound points at a complete WAV image in memory
#define SND_FILENAME \
    0x00020000  // sound is the device path of a WAV file (also the meaning
                // when neither SND_MEMORY nor SND_FILENAME is given)

// ---- the speakerphone ---------------------------------------------------------------------------
// The phone's speakerphone is on or off; the device keeps it (`handheld bt status` shows it).
//
// The wave device "WAV1:": opened with CreateFileW(WAV_SPEAKERPHONE_DEVICE_NAME,
// GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL) and sent one wave driver
// message record:
//   DeviceIoControl(wave, IOCTL_WAV_MESSAGE, &message, sizeof message, &out, sizeof out,
//                   &returned, NULL)
// The record {0, WAVDM_TOGGLE_SPEAKERPHONE, 0, 0, 0} switches the speakerphone to the other state
// and answers TRUE (out, 4 bytes when given, receives MMSYSERR_NOERROR). FALSE with
// ERROR_INVALID_PARAMETER for a missing or short record, ERROR_NOT_SUPPORTED for another message,
// ERROR_INVALID_FUNCTION for another control code.
#define WAV_SPEAKERPHONE_DEVICE_NAME u"WAV1:"
#define IOCTL_WAV_MESSAGE 0x001D000C
#define WAVDM_TOGGLE_SPEAKERPHONE 102

// The wave driver message record: 20 bytes, five 32-bit fields.
struct WAV_DRIVER_MESSAGE {
    DWORD deviceId;  // 0
    DWORD message;   // 4: WAVDM_TOGGLE_SPEAKERPHONE
    DWORD user;      // 8
    DWORD param1;    // 12
    DWORD param2;    // 16
};
static_assert(sizeof(WAV_DRIVER_MESSAGE) == 20, "a wave driver message record has 20 bytes");

// The phone-services library, on devices whose OS major version is 5 or more. Its speakerphone
// functions are exported by ordinal only (see ce/module.h for how an ordinal is found):
//   217: HRESULT get(DWORD* mode): fills in the current mode (SPEAKERPHONE_OFF or _ON).
//   218: HRESULT set(DWORD mode): switches to the mode; E_INVALIDARG for another value.
// Both answer E_FAIL when the device cannot be reached, and act on the same speakerphone as
// "WAV1:".
#define PHONE_SERVICES_LIBRARY u"\\windows\\ossvcs.dll"
#define PHONE_SERVICES_GET_SPEAKERPHONE_ORDINAL 217
#define PHONE_SERVICES_SET_SPEAKERPHONE_ORDINAL 218
#define SPEAKERPHONE_OFF 0
#define SPEAKERPHONE_ON 1
typedef HRESULT(WINAPI* PFN_GET_SPEAKERPHONE_MODE)(DWORD* mode);
typedef HRESULT(WINAPI* PFN_SET_SPEAKERPHONE_MODE)(DWORD mode);

extern "C" {

// The number of output devices (1 or 2, see above); 0 when the device server cannot be reached.
UINT waveOutGetNumDevs(void);
// Fills in the capabilities of the device of that index; at most size bytes are written (a
// full record is sizeof(WAVEOUTCAPSW)). MMSYSERR_BADDEVICEID for an index past the list,
// MMSYSERR_INVALPARAM for a NULL record, MMSYSERR_NODRIVER without a device server.
MMRESULT waveOutGetDevCapsW(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size);
// Sends a driver message to the device named by the handle (a device index, see HWAVEOUT).
// Only WODM_BT_A2DP_STREAM is known; MMSYSERR_BADDEVICEID for an index past the list.
MMRESULT waveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR param1, DWORD_PTR param2);

// Plays a WAV image (PCM, 8 or 16 bits, mono or stereo) from memory (SND_MEMORY) or from a file
// of the device. module is not used. A sound replaces the one playing; sound NULL stops it.
// TRUE when the sound was taken; FALSE for a missing file or an image that is not a complete,
// well-formed WAV (never read past the length its header states, nor past a file's end).
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

}  // extern "C"
