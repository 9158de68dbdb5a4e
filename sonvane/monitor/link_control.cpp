// Probing, connecting and disconnecting headsets through the stack device.
#include "link_control.h"

#include "debug_log.h"
#include "stack_device.h"

#include <memory>
#include <new>

namespace {

// CO_CloseActiveConnections and CheckSCOStatus start with room for this many.
constexpr DWORD kListRoom = 5;
constexpr DWORD kMostConnections = 0xFFFF;

int HexDigit(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

bool ParseBtAddr(const WCHAR* text, BT_ADDR* address) {
    if (text == nullptr) return false;
    BT_ADDR value = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<BT_ADDR>(digit);
    }
    if (text[12] != 0 && text[12] != u' ') return false;
    *address = value;
    return true;
}

int CO_HeadsetInRange(const WCHAR* addressText) {
    DebugLog(u"CO_HeadsetInRange(%s) call.", addressText);
    BT_ADDR address = 0;
    if (!ParseBtAddr(addressText, &address)) {
        DebugLog(u"ERR: %s is not a BT Addr. Headset cannot be used.", addressText);
        return 0;
    }
    BYTE signal = 0;
    const DWORD result = StackReadSignal(address, &signal);
    DebugLog(u"RES: BthReadRSSI, ret=%d, Signal=%d", result, signal);
    // Any answer of the stack counts: the signal value itself decides nothing.
    return result == ERROR_SUCCESS ? 1 : 0;
}

int CO_ConnectHeadset(const WCHAR* addressText) {
    DebugLog(u"CO_ConnectHeadset(%s) call.", addressText);
    BT_ADDR address = 0;
    if (!ParseBtAddr(addressText, &address)) {
        DebugLog(u"ERR: %s is not a BT Addr. Can't connect to headset.", addressText);
        return 0;
    }
    StackPrepareConnection();
    WORD connection = 0;
    if (StackCreateConnection(address, &connection) != ERROR_SUCCESS) return 0;
    const DWORD authenticated = StackAuthenticate(address);
    StackCloseConnection(connection);
    DebugLog(u"RES: BthAuthenticate Result %d", authenticated);
    return authenticated == ERROR_SUCCESS ? 1 : 0;
}

int CO_CloseActiveConnections() {
    DebugLog(u"CO_CloseActiveConnections() call.");
    WORD handles[kListRoom] = {};
    DWORD count = 0;
    if (StackListHandles(kListRoom, handles, &count) != ERROR_SUCCESS) return 0;
    // The stack reports how many there are; only the ones that fitted were returned.
    const DWORD listed = count < kListRoom ? count : kListRoom;
    for (DWORD i = 0; i < listed; ++i) {
        DebugLog(u"Connection[%d] = %d", i, handles[i]);
        StackCloseConnection(handles[i]);
    }
    return 1;
}

int CheckSCOStatus() {
    DebugLog(u"CheckSCOStatus: OnBTConChanged event.");
    DWORD room = kListRoom;
    std::unique_ptr<BTD_CONNECTION[]> entries(new (std::nothrow) BTD_CONNECTION[room]);
    DWORD count = 0;
    DWORD result = entries ? StackListConnections(room, entries.get(), &count) : ERROR_OUTOFMEMORY;
    // The stack answers 122 with the count it needs: make room for that many and ask again.
    // Connection handles are 16-bit, so no honest count is larger than that.
    while (result == ERROR_INSUFFICIENT_BUFFER && count > room && count <= kMostConnections) {
        room = count;
        entries.reset(new (std::nothrow) BTD_CONNECTION[room]);
        if (!entries) return 0;
        result = StackListConnections(room, entries.get(), &count);
    }
    if (result != ERROR_SUCCESS) return 0;
    const DWORD listed = count < room ? count : room;
    for (DWORD i = 0; i < listed; ++i) {
        if ((entries[i].flags & BTD_LINK_SCO) == 0) continue;
        const BT_ADDR address = BtdConnectionAddress(entries[i]);
        DebugLog(u"CheckSCOStatus[%d/%d] %04x%08x", i, count, static_cast<DWORD>(address >> 32),
                 static_cast<DWORD>(address & 0xFFFFFFFF));
        return 1;
    }
    DebugLog(u"CheckSCOStatus no SCO connection found.");
    return 0;
}
