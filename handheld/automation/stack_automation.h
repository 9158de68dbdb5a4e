// Typed automation calls for the Bluetooth stack, the audio devices and the sounds, for the
// handheld command and tests: put devices around the handheld and act on them, read the stack's
// state (the speakerphone included) and the sounds played.
#pragma once

#include "automation/automation_client.h"

#include <ce/handheld.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace handheld {

struct StackServiceStatus {
    std::u16string id;
    bool enabled = true;
};

struct StackDeviceStatus {
    uint64_t address = 0;
    std::u16string name;
    uint32_t deviceClass = 0;
    std::vector<StackServiceStatus> services;
    bool paired = false;
    bool inRange = false;
    bool authSucceeds = true;
    uint16_t aclHandle = 0;  // 0: not connected
    uint16_t scoHandle = 0;  // 0: no SCO link
};

struct StackStatus {
    uint32_t radioMode = 0;
    bool speakerphone = false;
    std::optional<uint64_t> streamingTo;  // A2DP streaming
    std::optional<uint64_t> scoWith;      // the SCO link
    std::vector<StackDeviceStatus> devices;
};

// The stack's whole state; false when the server does not answer.
bool QueryStackStatus(AutomationClient& client, StackStatus& status);
// Whether the phone's speakerphone is on; false when the server does not answer.
bool QuerySpeakerphone(AutomationClient& client, bool& on);

// What the test bench does to the devices around the handheld. Each answers the stack's error
// number (0: done; see BluetoothStack), or kNoAnswer when the server does not answer.
inline constexpr uint32_t kNoAnswer = 0xFFFFFFFF;
uint32_t AddStackDevice(AutomationClient& client, const ce::BluetoothDeviceEntry& device);
uint32_t ActOnStackDevice(AutomationClient& client, proto::BtDeviceOp op, uint64_t address,
                          const std::u16string& serviceId = {});

// The display of `handheld run` says the screen is shown (the host hears the device's sounds
// while this client stays connected) or no longer; false when the server does not answer.
bool SetHostAudio(AutomationClient& client, bool shown);

struct SoundSummary {
    int64_t timeMs = 0;  // milliseconds since 1970 (UTC)
    std::u16string program;
    uint64_t size = 0;
    std::string sha256;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
    uint32_t durationMs = 0;
    bool heard = false;
};
// The sounds played, oldest first, and how many older ones are no longer kept.
bool ListSounds(AutomationClient& client, std::vector<SoundSummary>& sounds, uint64_t& dropped);

}  // namespace handheld
