// BluetoothStack: who is around, who is paired, which links exist, and the one pulse per event
// that each operation owes the programs waiting on the stack's change events.
#include "server/bluetooth_stack.h"

#include <ce/wstring.h>

#include <algorithm>

namespace handheld {
namespace {

// The last connection handle before the numbers wrap; handles are 12-bit numbers on the air.
constexpr uint16_t kLastHandle = 0x0EFF;
// What the stack reports as the signal of a device in range: within the ideal receive range.
constexpr uint8_t kSignalInRange = 0;

// One enabled service matching one of the ids is enough. A disabled service never counts, and a
// device with no services gives false.
bool HasEnabledService(const BluetoothDevice& device,
                       std::initializer_list<const char16_t*> serviceIds) {
    for (const BluetoothService& service : device.services) {
        for (const char16_t* id : serviceIds) {
            if (service.enabled && ce::EqualsIgnoreCase(service.id, id)) return true;
        }
    }
    return false;
}

// Service identifiers as the profile parser writes them: valid and upper case.
bool WellFormedServices(const std::vector<std::u16string>& ids) {
    if (ids.size() > ce::kMaxBluetoothServices) return false;
    for (const std::u16string& id : ids) {
        std::string text;
        std::vector<std::u16string> parsed;
        std::string error;
        // The tests run in this order because parsed.front() may only be read after a successful
        // parse. The parser can return several ids from one text, so the length of 36 characters
        // and the comparison with its first result accept only a single id spelled exactly as the
        // parser writes it. A lower-case id that parses to upper case is refused.
        if (id.size() != 36 || !ce::TryToUtf8(id, text) ||
            !ce::ParseBluetoothServices(text, parsed, error) || parsed.front() != id) {
            return false;
        }
    }
    return true;
}

// An entry lists services without an enabled flag, so each one starts enabled. LoadDevices
// afterwards lays the registry's flags over them for a device that was paired before.
BluetoothDevice DeviceOfEntry(const ce::BluetoothDeviceEntry& entry) {
    BluetoothDevice device;
    device.address = entry.address;
    device.name = entry.name;
    device.deviceClass = entry.deviceClass;
    for (const std::u16string& id : entry.services) {
        device.services.push_back({id, ce::BluetoothServiceName(id), true});
    }
    device.inRange = entry.inRange;
    device.authSucceeds = entry.authSucceeds;
    device.paired = entry.paired;
    return device;
}

}  // namespace

// Members are initialised in the order the class declares them, radio_ before pulse_, so the radio
// receives the callback before it is moved from. Swapping the two declarations would hand the
// radio a moved-from callback.
BluetoothStack::BluetoothStack(uint32_t radioMode, FaultPlan& faults, Pulse pulse)
    : radio_(radioMode, faults, pulse), pulse_(std::move(pulse)) {}

// ---- set-up -------------------------------------------------------------------------------------

void BluetoothStack::LoadDevices(const std::vector<ce::BluetoothDeviceEntry>& profileDevices) {
    // This is a snapshot taken before the loop below writes new keys. The later passes therefore
    // work on the pairings that existed at start, and recordOf may return pointers into it because
    // it is not changed again.
    std::vector<PairedDeviceRecord> records = ReadPairedDeviceRecords();
    auto recordOf = [&](uint64_t address) -> const PairedDeviceRecord* {
        for (const PairedDeviceRecord& record : records) {
            if (record.address == address) return &record;
        }
        return nullptr;
    };
    // The registry's order is the order of pairing.
    for (const PairedDeviceRecord& record : records) pairingOrder_.push_back(record.address);
    for (const ce::BluetoothDeviceEntry& entry : profileDevices) {
        // The first entry for an address wins and later duplicates are skipped. Once the list is
        // full, the remaining entries fall through here as well.
        if (devices_.size() == ce::kMaxBluetoothDevices || Find(entry.address) != nullptr) continue;
        BluetoothDevice device = DeviceOfEntry(entry);
        if (const PairedDeviceRecord* record = recordOf(entry.address)) {
            // Paired before: the registry keeps which services the user disabled since.
            device.paired = true;
            for (BluetoothService& service : device.services) {
                for (const BluetoothService& kept : record->services) {
                    // Only the flag is taken over. A service that the registry does not know stays
                    // enabled, and one that only the registry knows is not added to the device.
                    if (ce::EqualsIgnoreCase(kept.id, service.id)) service.enabled = kept.enabled;
                }
            }
        } else if (device.paired) {
            if (WriteToRegistry(device) == ERROR_SUCCESS) {
                pairingOrder_.push_back(device.address);
            } else {
                // The device is still added, but as unpaired, so that the list in memory does not
                // claim a pairing the registry failed to store.
                device.paired = false;
            }
        }
        devices_.push_back(std::move(device));
    }
    // Registry devices that the profile left out take the room that remains, in pairing order.
    // They keep the default authSucceeds of true, since a record supplies no such value here.
    for (const PairedDeviceRecord& record : records) {
        if (devices_.size() == ce::kMaxBluetoothDevices) break;
        if (Find(record.address) != nullptr) continue;
        BluetoothDevice device;
        device.address = record.address;
        device.name = record.name;
        device.deviceClass = record.deviceClass;
        device.services = record.services;
        device.inRange = false;  // paired some time ago; not said to be around now
        device.paired = true;
        devices_.push_back(std::move(device));
    }
    // A key the stack could not take in (the device list was full) is not a paired device.
    std::erase_if(pairingOrder_, [this](uint64_t address) { return Find(address) == nullptr; });
}

// ---- the test bench -----------------------------------------------------------------------------

uint32_t BluetoothStack::AddDevice(const ce::BluetoothDeviceEntry& entry) {
    // The duplicate test comes before validation, so a known address reports ERROR_ALREADY_EXISTS
    // even when the rest of the entry is malformed.
    if (Find(entry.address) != nullptr) return ERROR_ALREADY_EXISTS;
    // The name limit counts UTF-8 bytes, not UTF-16 units, so a letter such as é uses two. The
    // class must fit in 24 bits: 0xFFFFFF passes and 0x1000000 does not.
    if ((entry.address & ~BT_ADDR_MASK) != 0 || entry.name.empty() ||
        ce::ToUtf8(entry.name).size() > ce::kMaxBluetoothNameBytes ||
        entry.deviceClass > 0xFFFFFF || !WellFormedServices(entry.services)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (devices_.size() == ce::kMaxBluetoothDevices) return ERROR_NOT_ENOUGH_MEMORY;
    BluetoothDevice device = DeviceOfEntry(entry);
    Changes changes;
    if (device.paired) {
        // The registry is written before anything in memory changes, so a failed write returns
        // with the lists untouched and no event pulsed.
        LONG written = WriteToRegistry(device);
        if (written != ERROR_SUCCESS) return static_cast<uint32_t>(written);
        pairingOrder_.push_back(device.address);
        changes.pairing = true;
    }
    // Growing the vector can move its elements, so pointers obtained earlier from Find or
    // FindMutable must not be used after this.
    devices_.push_back(std::move(device));
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::Pair(uint64_t address) {
    BluetoothDevice* device = FindMutable(address);
    if (device == nullptr) return ERROR_NOT_FOUND;
    // This comes before the radio and range checks, so pairing an already paired device succeeds
    // even with the radio off or the device away.
    if (device->paired) return ERROR_SUCCESS;
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    if (!device->inRange) return ERROR_TIMEOUT;
    LONG written = WriteToRegistry(*device);
    if (written != ERROR_SUCCESS) return static_cast<uint32_t>(written);
    device->paired = true;
    pairingOrder_.push_back(address);
    Announce({.pairing = true});
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::Unpair(uint64_t address) {
    BluetoothDevice* device = FindMutable(address);
    if (device == nullptr) return ERROR_NOT_FOUND;
    if (!device->paired) return ERROR_SUCCESS;
    // The key goes first: if it cannot be removed, the device stays paired and keeps its
    // connections. Neither the radio nor the range matters, because unpairing only touches the
    // handheld's own records.
    LONG removed = RemovePairedDevice(address);
    if (removed != ERROR_SUCCESS) return static_cast<uint32_t>(removed);
    device->paired = false;
    std::erase(pairingOrder_, address);
    Changes changes{.pairing = true};
    // DropLinks adds to the same Changes, so unpairing a connected device pulses the pairing event
    // and the connections event once each, and unpairing an idle one pulses only the first.
    DropLinks(address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::SetInRange(uint64_t address, bool inRange) {
    BluetoothDevice* device = FindMutable(address);
    if (device == nullptr) return ERROR_NOT_FOUND;
    device->inRange = inRange;
    Changes changes;
    // Coming back into range restores nothing: the connections have to be opened again, and no
    // event is pulsed for the return.
    if (!inRange) DropLinks(address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::HeadsetConnect(uint64_t address) {
    const BluetoothDevice* device = Find(address);
    if (device == nullptr) return ERROR_NOT_FOUND;
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    // Range is tested before pairing, so an unpaired headset that is also out of range reports
    // ERROR_TIMEOUT, not ERROR_ACCESS_DENIED.
    if (!device->inRange) return ERROR_TIMEOUT;
    if (!device->paired) return ERROR_ACCESS_DENIED;
    Changes changes;
    Connect(address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::HeadsetDisconnect(uint64_t address) {
    if (Find(address) == nullptr) return ERROR_NOT_FOUND;
    Changes changes;
    DropLinks(address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::DisableService(uint64_t address, const std::u16string& serviceId) {
    BluetoothDevice* device = FindMutable(address);
    if (device == nullptr) return ERROR_NOT_FOUND;
    auto service = std::find_if(
        device->services.begin(), device->services.end(),
        [&](const BluetoothService& s) { return ce::EqualsIgnoreCase(s.id, serviceId); });
    if (service == device->services.end()) return ERROR_INVALID_PARAMETER;
    if (!service->enabled) return ERROR_SUCCESS;
    Changes changes;
    if (device->paired) {
        // The stored spelling of the id is passed on, not the caller's, which may differ in case.
        // As in Pair, memory changes only after the registry has accepted the write.
        LONG written = WritePairedServiceEnabled(address, service->id, false);
        if (written != ERROR_SUCCESS) return static_cast<uint32_t>(written);
        changes.pairing = true;
    }
    service->enabled = false;
    // What the service carried stops with it.
    if (scoWith() == address &&
        !HasEnabledService(*device, {ce::kHandsfreeServiceId, ce::kHeadsetServiceId})) {
        DropSco(address, changes);
    }
    if (streaming_ == address && !HasEnabledService(*device, {ce::kAudioSinkServiceId})) {
        streaming_.reset();
        changes.connections = true;
    }
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::SetRadioMode(uint32_t mode, bool& changed) {
    uint32_t error = radio_.SetMode(mode, changed);
    // Connections are dropped only by a real change that leaves the radio off. A change between
    // two modes that are both on keeps every link.
    if (error != ERROR_SUCCESS || !changed || radioOn()) return error;
    Changes changes;
    DropLinks(std::nullopt, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

// ---- the stack device ---------------------------------------------------------------------------

uint32_t BluetoothStack::Authenticate(uint64_t address) {
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    const BluetoothDevice* device = Find(address);
    // An unknown address and a known device out of range give the same answer, as neither would
    // reply over the air.
    if (device == nullptr || !device->inRange) return ERROR_TIMEOUT;
    return device->authSucceeds ? ERROR_SUCCESS : ERROR_NOT_AUTHENTICATED;
}

uint32_t BluetoothStack::PrepareConnection() {
    return radioOn() ? ERROR_SUCCESS : ERROR_SERVICE_NOT_ACTIVE;
}

uint32_t BluetoothStack::CreateConnection(uint64_t address, uint16_t& handle) {
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    const BluetoothDevice* device = Find(address);
    if (device == nullptr || !device->inRange) return ERROR_TIMEOUT;
    Changes changes;
    // The handle is written only on success. If the device already has an ACL connection, its
    // existing handle comes back and no event is pulsed. Pairing is not required here.
    handle = Connect(address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::CloseConnection(uint16_t handle) {
    auto link = std::find_if(links_.begin(), links_.end(),
                             [handle](const BluetoothLink& l) { return l.handle == handle; });
    if (link == links_.end()) return ERROR_INVALID_HANDLE;
    Changes changes;
    // Closing the SCO handle leaves the ACL connection below it, while closing the ACL handle also
    // ends the device's SCO link and streaming. With ACL 1 and SCO 2 on one device, closing 2
    // leaves 1, but closing 1 removes both. The address is passed by value, since erasing from
    // links_ invalidates the iterator.
    if (link->sco) {
        DropSco(link->address, changes);
    } else {
        DropLinks(link->address, changes);
    }
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::ReadSignal(uint64_t address, uint8_t& signal) {
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    const BluetoothDevice* device = Find(address);
    // Unlike Authenticate, this reports an unknown or unpaired device as ERROR_NOT_FOUND, and does
    // so before looking at the range.
    if (device == nullptr || !device->paired) return ERROR_NOT_FOUND;
    if (!device->inRange) return ERROR_TIMEOUT;
    signal = kSignalInRange;
    return ERROR_SUCCESS;
}

// ---- the audio gateway and streaming ------------------------------------------------------------

uint32_t BluetoothStack::OpenAudio() {
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    // A link to any device satisfies the request, which keeps the stack to one SCO link at a time.
    if (scoWith()) return ERROR_SUCCESS;
    const BluetoothDevice* device = AudioDevice({ce::kHandsfreeServiceId, ce::kHeadsetServiceId});
    if (device == nullptr) return ERROR_NOT_FOUND;
    Changes changes;
    // The ACL connection is made first, so it precedes the SCO link in links_ and its handle is
    // already taken when NextHandle runs. From a fresh stack the ACL connection gets 1 and the SCO
    // link 2.
    Connect(device->address, changes);
    links_.push_back({NextHandle(), device->address, true});
    changes.connections = true;
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::CloseAudio() {
    Changes changes;
    // The ACL connection that OpenAudio may have made stays open.
    if (std::optional<uint64_t> address = scoWith()) DropSco(*address, changes);
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::StartStreaming() {
    if (!radioOn()) return ERROR_SERVICE_NOT_ACTIVE;
    if (streaming_) return ERROR_SUCCESS;
    const BluetoothDevice* device = AudioDevice({ce::kAudioSinkServiceId});
    if (device == nullptr) return ERROR_NOT_FOUND;
    // Starting to stream is a change in itself, so this is set even when Connect finds an existing
    // connection. If Connect makes a new one, there is still a single pulse.
    Changes changes{.connections = true};
    Connect(device->address, changes);
    streaming_ = device->address;
    Announce(changes);
    return ERROR_SUCCESS;
}

uint32_t BluetoothStack::StopStreaming() {
    // The flag has to be read before the reset below, otherwise stopping would never be announced.
    Changes changes{.connections = streaming_.has_value()};
    streaming_.reset();
    Announce(changes);
    return ERROR_SUCCESS;
}

// ---- state --------------------------------------------------------------------------------------

const BluetoothDevice* BluetoothStack::Find(uint64_t address) const {
    for (const BluetoothDevice& device : devices_) {
        if (device.address == address) return &device;
    }
    return nullptr;
}

BluetoothDevice* BluetoothStack::FindMutable(uint64_t address) {
    // The cast is sound because this member function is not const, so the elements of devices_ are
    // not const objects.
    return const_cast<BluetoothDevice*>(Find(address));
}

std::optional<uint64_t> BluetoothStack::scoWith() const {
    for (const BluetoothLink& link : links_) {
        if (link.sco) return link.address;
    }
    return std::nullopt;
}

// ---- inside -------------------------------------------------------------------------------------

void BluetoothStack::Announce(const Changes& changes) {
    // An empty callback is allowed and silences the stack's events. Callers announce after
    // updating their state, so a callback that queries the stack sees the finished result.
    if (!pulse_) return;
    if (changes.pairing) pulse_(BTH_EVENT_PAIRING_CHANGE);
    if (changes.connections) pulse_(BTH_EVENT_CONNECTIONS_CHANGE);
}

const BluetoothLink* BluetoothStack::LinkOf(uint64_t address, bool sco) const {
    for (const BluetoothLink& link : links_) {
        if (link.address == address && link.sco == sco) return &link;
    }
    return nullptr;
}

uint16_t BluetoothStack::Connect(uint64_t address, Changes& changes) {
    // Reusing the connection keeps each device to one ACL link. Radio and range are the caller's
    // to check before coming here.
    if (const BluetoothLink* link = LinkOf(address, false)) return link->handle;
    uint16_t handle = NextHandle();
    links_.push_back({handle, address, false});
    changes.connections = true;
    return handle;
}

void BluetoothStack::DropLinks(std::optional<uint64_t> address, Changes& changes) {
    size_t dropped = std::erase_if(links_, [address](const BluetoothLink& link) {
        return !address || link.address == *address;
    });
    if (streaming_ && (!address || *streaming_ == *address)) {
        streaming_.reset();
        // Streaming has no entry in links_, so it is counted by hand; without this, ending only a
        // stream would go unannounced.
        dropped += 1;
    }
    if (dropped != 0) changes.connections = true;
}

void BluetoothStack::DropSco(uint64_t address, Changes& changes) {
    if (std::erase_if(links_, [address](const BluetoothLink& link) {
            return link.sco && link.address == address;
        }) != 0) {
        changes.connections = true;
    }
}

uint16_t BluetoothStack::NextHandle() {
    // Links are few (one ACL and one SCO per device at most), so a free number is always near.
    while (true) {
        uint16_t handle = nextHandle_;
        // Handles run from 1 to kLastHandle and 0 is never issued. The counter moves on even past
        // a number in use: at 0x0EFF it returns that handle and continues at 1, and if 1 is still
        // held the next call gives 2. A handle just closed is thus not reissued at once.
        nextHandle_ = nextHandle_ == kLastHandle ? 1 : static_cast<uint16_t>(nextHandle_ + 1);
        bool used = std::any_of(links_.begin(), links_.end(),
                                [handle](const BluetoothLink& l) { return l.handle == handle; });
        if (!used) return handle;
    }
}

const BluetoothDevice* BluetoothStack::AudioDevice(
    std::initializer_list<const char16_t*> serviceIds) const {
    // Pairing is not tested here because the addresses come from pairingOrder_, which holds paired
    // devices only.
    auto usable = [&](uint64_t address, bool connectedOnly) -> const BluetoothDevice* {
        const BluetoothDevice* device = Find(address);
        if (device == nullptr || !device->inRange || !HasEnabledService(*device, serviceIds)) {
            return nullptr;
        }
        if (connectedOnly && LinkOf(address, false) == nullptr) return nullptr;
        return device;
    };
    // The first pass accepts only devices with an ACL connection, the second any usable one. With
    // A paired before B and both usable, B is chosen if only B is connected, and A if neither is.
    for (bool connectedOnly : {true, false}) {
        for (uint64_t address : pairingOrder_) {
            if (const BluetoothDevice* device = usable(address, connectedOnly)) return device;
        }
    }
    return nullptr;
}

LONG BluetoothStack::WriteToRegistry(const BluetoothDevice& device) {
    // The services go in with their enabled flags, so a service disabled while the device was
    // unpaired is stored as disabled when it is paired later.
    return WritePairedDevice({device.address, device.name, device.deviceClass, device.services});
}

}  // namespace handheld
