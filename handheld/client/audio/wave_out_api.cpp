// waveOutGetNumDevs, waveOutGetDevCapsW and waveOutMessage: the device server keeps the output
// devices (the Bluetooth one exists only while the radio is on), so every call asks it afresh.
#include "server_link/thread_link.h"

#include <ce/wave.h>

#include <algorithm>
#include <cstring>

namespace {

using proto::MessageId;

// The device of that index as the server sees it; false without a server.
bool AskDevice(uint32_t index, proto::WaveOutInfo& info) {
    DWORD lastError = GetLastError();
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    SetLastError(lastError);
    if (link == nullptr) return false;
    auto query = proto::Zeroed<proto::WaveOutQuery>();
    query.index = index;
    return link->Request<MessageId::WaveOutQuery>(query, info);
}

}  // namespace

extern "C" UINT waveOutGetNumDevs(void) {
    proto::WaveOutInfo info{};
    return AskDevice(0, info) ? info.count : 0;
}

extern "C" MMRESULT waveOutGetDevCapsW(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size) {
    if (caps == nullptr) return MMSYSERR_INVALPARAM;
    if (device > 0xFFFFFFFFu) return MMSYSERR_BADDEVICEID;
    proto::WaveOutInfo info{};
    if (!AskDevice(static_cast<uint32_t>(device), info)) return MMSYSERR_NODRIVER;
    if (info.result != MMSYSERR_NOERROR) return info.result;
    std::memcpy(caps, info.caps, std::min<size_t>(size, sizeof info.caps));
    return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR param1,
                                   DWORD_PTR param2) {
    // The handle is a device index (see ce/wave.h).
    const auto index = reinterpret_cast<uintptr_t>(device);
    if (index > 0xFFFFFFFFu) return MMSYSERR_BADDEVICEID;
    DWORD lastError = GetLastError();
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    SetLastError(lastError);
    if (link == nullptr) return MMSYSERR_NODRIVER;
    auto request = proto::Zeroed<proto::WaveOutMessage>();
    request.index = static_cast<uint32_t>(index);
    request.message = message;
    request.param1 = param1;
    request.param2 = param2;
    uint32_t error = 0;
    int64_t result = link->RequestValue<MessageId::WaveOutMessage>(request, -1, &error);
    if (error != 0) return MMSYSERR_NODRIVER;
    return static_cast<MMRESULT>(result);
}
