// The Bluetooth stack's and the audio's messages: their payloads and their rows of the catalogue
// (CE_STACK_MESSAGES, which CE_PROTOCOL_MESSAGES takes in whole): the device controls of the
// stack's stream devices ("BTD0:", "BAG0:", "WAV1:"), wave output, sounds and the speakerphone
// as programs call them, the list of the devices around the handheld, and the automation of the
// test bench (devices added and acted on, the stack's state, the sounds played).
//
// Included by catalogue.h after its field types (Text, NameText, PathText, ListAt, Result,
// Empty), which these payloads use; the rows follow the catalogue's columns (see there).
#pragma once

#include <cstdint>

namespace proto {

// ---- the Bluetooth stack's stream devices -------------------------------------------------------
// The stream devices of the stack, as the client's drivers name them.
enum StackDevice : uint32_t {
    kStackDevice = 0,       // "BTD0:"
    kAudioGateway = 1,      // "BAG0:"
    kSpeakerphoneWave = 2,  // "WAV1:"
};
constexpr uint32_t kDeviceControlBlock = 32;  // the most input a control carries
// Connections the stack lists in one answer (one ACL connection and one SCO link per device).
constexpr uint32_t kMaxListedLinks = 64;

// A DeviceIoControl on one of the stack's devices: the control code, how many input bytes the
// caller gave, and the first of them. A pointer in the caller's block never travels: the driver
// sends 0 in its place and keeps the pointer to copy the answer into.
struct DeviceControl {
    uint32_t device;     // StackDevice
    uint32_t code;       // the control code
    uint32_t inputSize;  // bytes of input the caller passed (0 without an input buffer)
    uint32_t unused;
    uint8_t input[kDeviceControlBlock];  // the first min(inputSize, 32) bytes
};

// The answer to a DeviceControl: 0 or the error the call fails with; the block as the device
// wrote it back (the caller's input block, with the outputs filled in); and for the list codes
// the entries to copy into the caller's array (WORD handles for 41, 16-byte connections for 52).
struct DeviceControlAnswer {
    uint32_t error;
    uint32_t entryCount;  // entries below, at most kMaxListedLinks
    uint8_t output[kDeviceControlBlock];
    uint8_t entries[kMaxListedLinks * 16];
};

// ---- wave output, sounds and the speakerphone ---------------------------------------------------
// waveOutGetNumDevs and waveOutGetDevCapsW: the device of that index (any index gives the count).
struct WaveOutQuery {
    uint32_t index;
    uint32_t unused;
};
struct WaveOutInfo {
    uint32_t result;   // MMRESULT of the capabilities (MMSYSERR_BADDEVICEID past the list)
    uint32_t count;    // output devices there are
    uint8_t caps[84];  // WAVEOUTCAPSW
};

// waveOutMessage, answered by a Result whose value is the MMRESULT.
struct WaveOutMessage {
    uint32_t index;
    uint32_t message;
    uint64_t param1;
    uint64_t param2;
};

// PlaySoundW, with the image in a descriptor attached (a memfd, or the sound file opened for
// reading). The server reads `size` bytes from its start, checks and records the image, and
// answers a Result: error 0 when the sound was taken, its value the milliseconds it is heard on
// the host (0 on a silent device).
constexpr uint64_t kMaxSoundImage = 16u << 20;  // 16 MB, about three minutes of stereo
struct PlaySound {
    uint64_t size;   // bytes of the image in the memfd
    uint32_t flags;  // the caller's SND_* flags
    uint32_t unused;
};

// Automation: the display window of `handheld run` is shown (on = 1) and sounds are heard on the
// host while the connection that said so lives; on = 0 makes the device silent again.
struct HostAudio {
    uint32_t on;
    uint32_t unused;
};

// The phone-services library's speakerphone: get (answer value: the mode) or set.
enum SpeakerphoneOp : uint32_t { kSpeakerphoneGet = 0, kSpeakerphoneSet = 1 };
struct Speakerphone {
    uint32_t op;    // SpeakerphoneOp
    uint32_t mode;  // for set: 0 off, 1 on
};

// ---- the Bluetooth stack for the test bench -----------------------------------------------------
constexpr uint32_t kMaxStackServices = 32;  // per device, as ce::kMaxBluetoothServices
using ServiceIdText = Text<36>;             // "0000111E-0000-1000-8000-00805F9B34FB"

// Automation: a device comes into the handheld's surroundings (`handheld bt add`).
enum BtDeviceFlags : uint32_t { kBtOutOfRange = 1, kBtAuthFails = 2, kBtPaired = 4 };
struct BtAddDevice {
    uint64_t address;
    uint32_t deviceClass;
    uint32_t flags;  // BtDeviceFlags
    NameText name;
    uint32_t serviceCount;
    uint32_t unused;
    ServiceIdText services[kMaxStackServices];
};

// Automation: what happens to a device around the handheld. Answered by a Result.
enum BtDeviceOp : uint32_t {
    kBtPair = 0,
    kBtUnpair = 1,
    kBtRangeOn = 2,
    kBtRangeOff = 3,
    kBtConnect = 4,     // the headset opens a connection
    kBtDisconnect = 5,  // the headset drops its connections
    kBtDisableService = 6,
};
struct BtDeviceAction {
    uint32_t op;  // BtDeviceOp
    uint32_t unused;
    uint64_t address;
    ServiceIdText service;  // kBtDisableService
};

// The platform's Bluetooth settings pair (bond = 1) or unpair a device on a tap. Answered by a
// Result with the stack's error.
struct BtBond {
    uint64_t address;
    uint32_t bond;
    uint32_t unused;
};

// Automation: the stack as a whole.
struct BtStackState {
    uint32_t radioMode;
    uint32_t deviceCount;
    uint32_t speakerphone;  // 1 on
    uint32_t streaming;     // 1 while A2DP streams (to streamingTo)
    uint64_t streamingTo;
    uint32_t sco;  // 1 while an SCO link is open (with scoWith)
    uint32_t unused;
    uint64_t scoWith;
};

// The device of that index (ListAt), answered by BtDeviceState; exists = 0 past the end. Any
// program may ask (the platform's Bluetooth settings list the devices with it).
struct BtDeviceState {
    uint32_t exists;
    uint32_t deviceClass;
    uint64_t address;
    NameText name;
    uint32_t paired;
    uint32_t inRange;
    uint32_t authSucceeds;
    uint32_t aclHandle;  // 0: no connection
    uint32_t scoHandle;  // 0: no SCO link
    uint32_t serviceCount;
    ServiceIdText services[kMaxStackServices];
    uint8_t serviceEnabled[kMaxStackServices];
};

// Automation: the sound of that index (ListAt) in the order played, answered by SoundEntry;
// exists = 0 past the end.
struct SoundEntry {
    uint32_t exists;
    uint32_t heard;    // played on the host
    int64_t timeMs;    // when, in milliseconds since 1970 (UTC)
    uint64_t size;     // bytes of the image
    uint64_t dropped;  // older sounds no longer kept
    char sha256[64];   // lower-case hexadecimal digits
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t bitsPerSample;
    uint32_t durationMs;
    PathText program;
};

#define CE_STACK_MESSAGES(X)                                               \
    X(DeviceControl, DeviceControl, ToServer, DeviceControlAnswer, Anyone) \
    X(DeviceControlAnswer, DeviceControlAnswer, ToClient, None, Anyone)    \
    X(WaveOutQuery, WaveOutQuery, ToServer, WaveOutInfo, Anyone)           \
    X(WaveOutInfo, WaveOutInfo, ToClient, None, Anyone)                    \
    X(WaveOutMessage, WaveOutMessage, ToServer, Result, Anyone)            \
    X(PlaySound, PlaySound, ToServer, Result, Anyone)                      \
    X(StopSound, Empty, ToServer, Result, Anyone)                          \
    X(Speakerphone, Speakerphone, ToServer, Result, Anyone)                \
    X(BtAddDevice, BtAddDevice, ToServer, Result, Automation)              \
    X(BtDeviceAction, BtDeviceAction, ToServer, Result, Automation)        \
    X(BtQueryStack, Empty, ToServer, BtStackState, Automation)             \
    X(BtStackState, BtStackState, ToClient, None, Anyone)                  \
    X(BtListDevice, ListAt, ToServer, BtDeviceState, Anyone)               \
    X(BtDeviceState, BtDeviceState, ToClient, None, Anyone)                \
    X(ListSound, ListAt, ToServer, SoundEntry, Automation)                 \
    X(SoundEntry, SoundEntry, ToClient, None, Anyone)                      \
    X(HostAudio, HostAudio, ToServer, Result, Automation)                  \
    X(BtBond, BtBond, ToServer, Result, Anyone)

}  // namespace proto
