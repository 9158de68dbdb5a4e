// The device's Bluetooth stack: the radio, the devices around the handheld, the paired set
// (kept in the paired-device registry), the baseband connections with their handles, the SCO
// audio link of the audio gateway and A2DP streaming. Each change pulses its named event once:
// the hardware event for the radio, the pairing event for the paired set, the connections event
// for connections, the SCO link and streaming. One operation that changes several of them
// pulses each of their events once.
//
// Results are platform error numbers (0 = done); ce/bluetooth.h lists what each means to the
// programs. The stack runs on the server's thread only.
//
// Sections: set-up, the test bench's operations (devices, pairing, range), the stack device's
// operations, the audio gateway and streaming, the state for status.
#pragma once

#include "server/bluetooth_radio.h"
#include "server/paired_device_registry.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace handheld {

// A device around the handheld.
struct BluetoothDevice {
    uint64_t address = 0;
    std::u16string name;
    uint32_t deviceClass = 0;
    std::vector<BluetoothService> services;
    bool inRange = true;
    bool authSucceeds = true;
    bool paired = false;
};

// A baseband connection: an ACL connection, or the SCO audio link on top of one.
struct BluetoothLink {
    uint16_t handle = 0;
    uint64_t address = 0;
    bool sco = false;
};

class BluetoothStack {
  public:
    using Pulse = BluetoothRadio::Pulse;

    // radioMode: the radio at device start; faults: the device's fault plan, which the radio's
    // switches consult. Nothing is around until LoadDevices.
    BluetoothStack(uint32_t radioMode, FaultPlan& faults, Pulse pulse);

    // ---- set-up -------------------------------------------------------------------------------
    // The devices of the profile, then every device the paired-device registry holds that the
    // profile does not list (a device paired before the server started; it is not in range).
    // Profile devices marked paired are written to the registry; a profile device that already
    // has a key is paired and keeps its key as it is (with the services disabled since). Pulses
    // nothing.
    void LoadDevices(const std::vector<ce::BluetoothDeviceEntry>& profileDevices);

    // ---- the test bench: devices, pairing, range ----------------------------------------------
    // ERROR_ALREADY_EXISTS for a known address, ERROR_INVALID_PARAMETER for an address beyond 48
    // bits, an empty name or more than kMaxBluetoothServices services, ERROR_NOT_ENOUGH_MEMORY
    // with kMaxBluetoothDevices around. A device added as paired is written to the registry.
    uint32_t AddDevice(const ce::BluetoothDeviceEntry& entry);
    // Pairs (writes the registry): ERROR_NOT_FOUND for an unknown device, ERROR_SERVICE_NOT_ACTIVE
    // with the radio off, ERROR_TIMEOUT when the device is out of range, the registry's error
    // when it cannot be written. Pairing a paired device changes nothing.
    uint32_t Pair(uint64_t address);
    // Unpairs (deletes the key) and drops the device's connections. ERROR_NOT_FOUND for an
    // unknown device; unpairing an unpaired one changes nothing.
    uint32_t Unpair(uint64_t address);
    // Out of range drops the device's connections. ERROR_NOT_FOUND for an unknown device.
    uint32_t SetInRange(uint64_t address, bool inRange);
    // The headset opens an ACL connection on its own (it does so only to a phone it is paired
    // with): ERROR_NOT_FOUND, ERROR_SERVICE_NOT_ACTIVE, ERROR_TIMEOUT (out of range), or
    // ERROR_ACCESS_DENIED when it is not paired. A connected headset changes nothing.
    uint32_t HeadsetConnect(uint64_t address);
    // The headset drops every connection it has. ERROR_NOT_FOUND for an unknown device.
    uint32_t HeadsetDisconnect(uint64_t address);
    // Disables one service: its "enabled" becomes 0 in the registry (when paired) and what used
    // it stops (the SCO link for a hands-free or headset service, streaming for the audio sink).
    // ERROR_NOT_FOUND for an unknown device, ERROR_INVALID_PARAMETER for a service the device
    // does not offer.
    uint32_t DisableService(uint64_t address, const std::u16string& serviceId);

    // The radio: BthSetMode. Switching it off drops every connection.
    uint32_t SetRadioMode(uint32_t mode, bool& changed);
    // The radio (BthSetMode fails while the fault plan has ("bt", "radio") armed).
    BluetoothRadio& radio() { return radio_; }
    const BluetoothRadio& radio() const { return radio_; }
    bool radioOn() const { return radio_.mode() != BTH_POWER_OFF; }

    // ---- the stack device "BTD0:" ---------------------------------------------------------------
    uint32_t Authenticate(uint64_t address);
    uint32_t PrepareConnection();
    uint32_t CreateConnection(uint64_t address, uint16_t& handle);
    uint32_t CloseConnection(uint16_t handle);
    uint32_t ReadSignal(uint64_t address, uint8_t& signal);
    // Every connection, oldest first.
    const std::vector<BluetoothLink>& links() const { return links_; }

    // ---- the audio gateway "BAG0:" and A2DP streaming -------------------------------------------
    uint32_t OpenAudio();
    // Closing without a link succeeds and changes nothing.
    uint32_t CloseAudio();
    // ERROR_SERVICE_NOT_ACTIVE with the radio off, ERROR_NOT_FOUND without a paired stereo
    // headset in range whose audio sink is enabled. Starting while streaming and stopping while
    // not change nothing.
    uint32_t StartStreaming();
    uint32_t StopStreaming();

    // ---- state
    // -------------------------------------------------------------------------------------
    const std::vector<BluetoothDevice>& devices() const { return devices_; }
    const BluetoothDevice* Find(uint64_t address) const;
    // The device streamed to, if any.
    std::optional<uint64_t> streamingTo() const { return streaming_; }
    // The device of the SCO link, if any.
    std::optional<uint64_t> scoWith() const;

  private:
    // What one operation changed; each event is pulsed once at the end.
    struct Changes {
        bool pairing = false;
        bool connections = false;
    };
    void Announce(const Changes& changes);
    BluetoothDevice* FindMutable(uint64_t address);
    const BluetoothLink* LinkOf(uint64_t address, bool sco) const;
    // The ACL connection of the device, made when there is none (a change).
    uint16_t Connect(uint64_t address, Changes& changes);
    // Drops every connection of the device (address) or of every device (nullopt).
    void DropLinks(std::optional<uint64_t> address, Changes& changes);
    void DropSco(uint64_t address, Changes& changes);
    uint16_t NextHandle();
    // The first paired device in range with an enabled service of the ids (pairing order, one
    // already connected first), or nullptr.
    const BluetoothDevice* AudioDevice(std::initializer_list<const char16_t*> serviceIds) const;
    LONG WriteToRegistry(const BluetoothDevice& device);

    BluetoothRadio radio_;
    Pulse pulse_;
    std::vector<BluetoothDevice> devices_;  // in the order they came
    std::vector<uint64_t> pairingOrder_;    // paired devices, oldest pairing first
    std::vector<BluetoothLink> links_;
    std::optional<uint64_t> streaming_;
    uint16_t nextHandle_ = 1;
};

}  // namespace handheld
