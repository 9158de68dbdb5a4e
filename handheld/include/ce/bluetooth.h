// The Bluetooth stack of the handheld: the utility functions (radio mode), the stack device
// "BTD0:" with its 32-byte request blocks, the audio gateway device "BAG0:", the three change
// events and the paired-device registry.
//
// The stream devices are opened with CreateFileW and driven with DeviceIoControl (the device
// driver table of the client library); the stack itself lives in the device server, so every
// process sees the same devices, pairings and connections.
//
// Sections: radio mode, addresses, the stack device, the audio gateway, change events, the
// paired-device registry, error numbers.
#pragma once

#include <ce/types.h>

// ---- radio mode ---------------------------------------------------------------------------------
// Radio modes of BthGetMode / BthSetMode.
#define BTH_POWER_OFF 0
#define BTH_CONNECTABLE 1
#define BTH_DISCOVERABLE 2

extern "C" {

// Reads the radio mode kept by the device. ERROR_SUCCESS, or an error number when the stack
// cannot be reached.
int BthGetMode(DWORD* mode);
// Sets the radio mode; a change pulses the event "system/events/bluetooth/HardwareChange".
// Switching the radio off drops every connection (and pulses the connections event too).
// ERROR_SUCCESS, or an error number (an unknown mode gives ERROR_INVALID_PARAMETER).
int BthSetMode(DWORD mode);

}  // extern "C"

// ---- addresses ----------------------------------------------------------------------------------
// A device address: the 48-bit Bluetooth address in the low 48 bits, the upper 16 bits zero.
// As text it is 12 hexadecimal digits, most significant first ("00A0C61E2F3B").
typedef uint64_t BT_ADDR;
#define BT_ADDR_MASK 0x0000FFFFFFFFFFFFull

// ---- the stack device "BTD0:" -------------------------------------------------------------------
// Opened with CreateFileW(BTD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE,
// FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL). Every request is
//   DeviceIoControl(device, code, &block, sizeof block, NULL, 0, &returned, NULL)
// with one BTD_BLOCK, zero-filled and then filled with the inputs; the stack writes its outputs
// into the same block. TRUE on success; FALSE with GetLastError set to one of the numbers listed
// under "error numbers" below.
#define BTD_DEVICE_NAME u"BTD0:"
#define BTD_BLOCK_SIZE 32

// Control codes. Inputs and outputs are byte offsets in the block.
//   in 0: address.                                  Authenticate with the device.
#define IOCTL_BTD_AUTHENTICATE 21
//   in 0: capacity, 4: WORD array[capacity].        out 8: handles written (at most capacity).
//   Lists the handles of every baseband connection, SCO links included, oldest first; never
//   fails for want of room (more connections than room: the first `capacity` are written).
#define IOCTL_BTD_LIST_CONNECTION_HANDLES 41
//   no inputs, no outputs. Issued before a connection is created; the stack only checks that
//   its radio is on.
#define IOCTL_BTD_PREPARE_CONNECTION 45
//   in 0: address.                                  out 8: WORD connection handle.
//   Creates a baseband (ACL) connection to a device in range; a device already connected
//   answers the handle of its existing connection.
#define IOCTL_BTD_CREATE_CONNECTION 49
//   in 0: WORD connection handle.                   Closes the connection; closing a device's
//   ACL connection also ends its SCO link and A2DP streaming.
#define IOCTL_BTD_CLOSE_CONNECTION 51
//   in 0: capacity, 4: BTD_CONNECTION array[capacity].  out 8: number of connections.
//   When the number is above the capacity nothing is written to the array and the call fails
//   with ERROR_INSUFFICIENT_BUFFER (122): make room for the reported number and ask again.
#define IOCTL_BTD_LIST_CONNECTIONS 52
//   in 0: address.                                  out 8: BYTE signal strength.
//   Succeeds only for a paired device in range while the radio is on.
#define IOCTL_BTD_READ_SIGNAL 59

// The request block. The members are views of the same 32 bytes; use the one of the code.
//
// The list requests carry a pointer to the caller's array at offset 4. On the handheld a pointer
// has 4 bytes; on a 64-bit host it has 8 and so also covers bytes 8..11, where the answer's count
// goes: the driver reads the pointer before it writes the count, so the block works unchanged.
// The client library's driver copies the answer into the caller's array itself; the pointer
// never leaves the calling process.
#pragma pack(push, 4)
union BTD_BLOCK {
    BYTE bytes[BTD_BLOCK_SIZE];
    // IOCTL_BTD_AUTHENTICATE, IOCTL_BTD_CREATE_CONNECTION, IOCTL_BTD_READ_SIGNAL.
    struct {
        BT_ADDR address;  // 0
        union {
            WORD connection;  // 8: out of IOCTL_BTD_CREATE_CONNECTION
            BYTE signal;      // 8: out of IOCTL_BTD_READ_SIGNAL (0..255)
        } out;
    } device;
    // IOCTL_BTD_CLOSE_CONNECTION.
    struct {
        WORD connection;  // 0
    } close;
    // IOCTL_BTD_LIST_CONNECTION_HANDLES and IOCTL_BTD_LIST_CONNECTIONS, inputs.
    struct {
        DWORD capacity;  // 0: entries the array has room for
        void* array;     // 4: WORD[capacity] (41) or BTD_CONNECTION[capacity] (52)
    } list;
    // The same two, output.
    struct {
        DWORD capacity;
        DWORD arrayLow;  // the (first 4 bytes of the) array pointer, untouched
        DWORD count;     // 8
    } listed;
};
#pragma pack(pop)
static_assert(sizeof(BTD_BLOCK) == BTD_BLOCK_SIZE, "a stack request block has 32 bytes");

// One entry of IOCTL_BTD_LIST_CONNECTIONS: 16 bytes.
struct BTD_CONNECTION {
    WORD connection;       // 0: the connection handle
    BYTE address[6];       // 2: the device's 48-bit address, least significant byte first
    DWORD packetsPending;  // 8: packets queued on the link (the simulated stack keeps none)
    DWORD flags;           // 12: BTD_LINK_* bits
};
static_assert(sizeof(BTD_CONNECTION) == 16, "a connection entry has 16 bytes");
#define BTD_LINK_SCO 0x00000001  // a synchronous (SCO) audio link; clear for an ACL connection

// The address of an entry as a BT_ADDR.
inline BT_ADDR BtdConnectionAddress(const BTD_CONNECTION& entry) {
    BT_ADDR address = 0;
    for (int i = 5; i >= 0; --i) address = (address << 8) | entry.address[i];
    return address;
}

// ---- the audio gateway device "BAG0:" -----------------------------------------------------------
// Opened with CreateFileW(BAG_DEVICE_NAME, 0, 0, NULL, OPEN_EXISTING, 0, NULL); requests carry no
// buffers: DeviceIoControl(gateway, code, NULL, 0, NULL, 0, &returned, NULL).
#define BAG_DEVICE_NAME u"BAG0:"
// Opens the SCO audio link to the first paired device (in pairing order; one already connected
// first) that is in range and offers an enabled hands-free or headset service. TRUE when the
// link is open (also when it already was); FALSE with ERROR_SERVICE_NOT_ACTIVE (radio off) or
// ERROR_NOT_FOUND (no such device).
#define IOCTL_BAG_OPEN_AUDIO 1
// Closes the SCO audio link. TRUE, also when no link was open: the gateway then has nothing to
// close and the state asked for holds already (nothing changes and no event is pulsed).
#define IOCTL_BAG_CLOSE_AUDIO 2

// ---- change events ------------------------------------------------------------------------------
// Named events of the device, manual-reset and pulsed once per change: every thread waiting at
// that moment wakes, and the event stays non-signalled. Open them with OpenEventW.
#define BTH_EVENT_HARDWARE_CHANGE u"system/events/bluetooth/HardwareChange"        // radio mode
#define BTH_EVENT_PAIRING_CHANGE u"system/events/bluetooth/PairingChange"          // paired set
#define BTH_EVENT_CONNECTIONS_CHANGE u"system/events/bluetooth/ConnectionsChange"  // links

// ---- the paired-device registry -----------------------------------------------------------------
// The stack keeps the paired devices under HKEY_LOCAL_MACHINE
//   software\microsoft\bluetooth\device\<address>           "name" (REG_SZ), "class" (REG_DWORD)
//   software\microsoft\bluetooth\device\<address>\Services\<service id>
//                                                           "name" (REG_SZ), "enabled" (REG_DWORD)
// <address> is 12 upper-case hexadecimal digits; <service id> is the service class identifier
// in upper case without braces ("0000111E-0000-1000-8000-00805F9B34FB"). Pairing writes the
// device's key, unpairing deletes it, disabling a service writes its "enabled" as 0.
#define BTH_PAIRED_DEVICE_KEY u"software\\microsoft\\bluetooth\\device"

// ---- error numbers ------------------------------------------------------------------------------
// What the stack's devices answer (GetLastError after a FALSE result of DeviceIoControl):
//   ERROR_INVALID_FUNCTION     1     an unknown control code
//   ERROR_INVALID_HANDLE       6     IOCTL_BTD_CLOSE_CONNECTION: no connection has that handle
//   ERROR_INVALID_PARAMETER    87    no block or a block shorter than 32 bytes; an address with
//                                    any of its upper 16 bits set; a list with room and no array
//   ERROR_INSUFFICIENT_BUFFER  122   IOCTL_BTD_LIST_CONNECTIONS: the array is too small
//   ERROR_SERVICE_NOT_ACTIVE   1062  the radio is off (21, 45, 49, 59, BAG0: code 1)
//   ERROR_NOT_FOUND            1168  IOCTL_BTD_READ_SIGNAL: the device is not paired;
//                                    BAG0: code 1: no paired hands-free device in range
//   ERROR_NOT_AUTHENTICATED    1244  IOCTL_BTD_AUTHENTICATE: the device refused
//   ERROR_TIMEOUT              1460  the device does not answer: out of range or not around
//                                    (21, 49, 59)
// Any of them may also be injected by a test through the device's fault plan.
#define ERROR_NOT_AUTHENTICATED 1244L
