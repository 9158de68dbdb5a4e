// ListBluetoothDevices and PairBluetoothDevice: what the platform's Bluetooth settings ask of
// the device's stack, through the calling thread's connection.
#include "server_link/thread_link.h"

#include <ce/handheld.h>

namespace ce {
namespace {

// Getting the link may change the thread's last error, so it is saved and put back. The result may
// be null, which both callers check before use.
window::ThreadLink* Link() {
    DWORD lastError = GetLastError();
    window::ThreadLink* link = window::ThreadLink::Get();
    SetLastError(lastError);
    return link;
}

}  // namespace

// Asks for one device per request, from index 0 up, until an entry does not exist or
// kMaxBluetoothDevices have been read.
bool ListBluetoothDevices(std::vector<BluetoothDeviceSeen>& devices) {
    window::ThreadLink* link = Link();
    if (link == nullptr) return false;
    std::vector<BluetoothDeviceSeen> seen;
    for (uint32_t index = 0; index < kMaxBluetoothDevices; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::BtDeviceState state{};
        if (!link->Request<proto::MessageId::BtListDevice>(at, state)) return false;
        if (!state.exists) break;
        seen.push_back(
            {state.address, proto::GetText(state.name), state.paired != 0, state.inRange != 0});
    }
    // The caller's vector is replaced only here, so a request that fails halfway leaves its former
    // contents untouched.
    devices = std::move(seen);
    return true;
}

DWORD PairBluetoothDevice(uint64_t address, bool pair) {
    window::ThreadLink* link = Link();
    if (link == nullptr) return ERROR_SERVICE_NOT_ACTIVE;
    auto request = proto::Zeroed<proto::BtBond>();
    request.address = address;
    request.bond = pair ? 1 : 0;
    uint32_t error = 0;
    link->RequestValue<proto::MessageId::BtBond>(request, 0, &error);
    // A connection that broke during the request is reported just like having no server; other
    // error numbers pass through unchanged.
    return error == ERROR_BROKEN_PIPE ? ERROR_SERVICE_NOT_ACTIVE : error;
}

}  // namespace ce
