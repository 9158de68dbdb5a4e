// The data port of a connected call: fetching it from the platform, its serial settings, the
// reader thread that turns received bytes into event 13, SendData, and closing it.
#include "data_port.h"

#include "event_queue.h"
#include "line_state.h"
#include "parlink.h"
#include "parlink_log.h"

#include <ce/comm.h>
#include <ce/files.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kReadChunkBytes = 1024;

// Binary mode, DTR on, sending goes on after XOFF, RTS handshake; no parity check, no output
// flow control on CTS or DSR, no XON/XOFF, no error-character replacement, no null stripping and
// no abort on error. The bits from 15 up stay as the port had them.
void SetPortSettings(DCB& dcb) {
    dcb.BaudRate = CBR_9600;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
}

// A read returns at once with whatever has arrived; a write may take 10 ms a byte plus 1 s.
void SetPortTimeouts(COMMTIMEOUTS& timeouts) {
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 1000;
}

// Reads its own port for as long as that port is the one held, so that it never reads a port
// opened for a later call.
DWORD WINAPI SerialPortReadThread(LPVOID parameter) {
    HANDLE port = static_cast<HANDLE>(parameter);
    SetCommMask(port, EV_RXCHAR);
    ParlinkLog(u"SERIALPORT: ++SerialPortReadThread(DataHandle:%X)",
               reinterpret_cast<uintptr_t>(port));
    BYTE chunk[kReadChunkBytes];
    while (g_Line.dataPort.load() == port) {
        // Returns when bytes arrive, or fails at once once the port is closed.
        DWORD events = 0;
        WaitCommEvent(port, &events, nullptr);
        SetCommMask(port, EV_RXCHAR);
        for (;;) {
            DWORD received = 0;
            if (!ReadFile(port, chunk, sizeof(chunk), &received, nullptr) || received == 0) break;
            ParlinkLog(u"SERIALPORT: Received %d bytes", received);
            NetworkEvent(NETWORK_EVENT_DATA, chunk, received);
        }
    }
    ParlinkLog(u"SERIALPORT: --SerialPortReadThread");
    return 0;
}

LONG SerialPortInitialize() {
    ParlinkLog(u"SERIALPORT: ++SerialPortInitialize");
    HANDLE port = g_Line.dataPort.load();
    LONG result = 0;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    COMMTIMEOUTS timeouts{};
    GetCommState(port, &dcb);
    SetPortSettings(dcb);
    if (!SetCommState(port, &dcb)) {
        ParlinkLog(u"Unable to set CommState");
        result = -1;
    } else {
        GetCommTimeouts(port, &timeouts);
        SetPortTimeouts(timeouts);
        if (!SetCommTimeouts(port, &timeouts)) {
            ParlinkLog(u"Unable to set timeouts");
            result = -1;
        }
    }
    if (result == 0) {
        g_Line.dataReaderThread = CreateThread(nullptr, 0, SerialPortReadThread, port, 0, nullptr);
        if (g_Line.dataReaderThread != nullptr) {
            ParlinkLog(u"SERIALPORT: ReadThread: Started, handle=%X",
                       reinterpret_cast<uintptr_t>(g_Line.dataReaderThread));
        } else {
            ParlinkLog(u"SERIALPORT: ReadThread: Unable to start");
            result = -1;
        }
    }
    ParlinkLog(u"SERIALPORT: --SerialPortInitialize");
    return result;
}

}  // namespace

void OpenCallDataPort() {
    ParlinkLog(u"TAPI: retrieve Data handle");
    DWORD size = sizeof(VARSTRING);
    VARSTRING* record = nullptr;
    for (;;) {
        VARSTRING* grown = static_cast<VARSTRING*>(std::realloc(record, size));
        if (grown == nullptr) {
            ParlinkLog(u"TAPI: unable to find modem dev.");
            std::free(record);
            return;
        }
        record = grown;
        std::memset(record, 0, size);
        record->dwTotalSize = size;
        if (lineGetID(0, 0, g_Line.activeCall, LINECALLSELECT_CALL, record, u"comm/datamodem") !=
            0) {
            ParlinkLog(u"TAPI: unable to obtain port handle.");
            std::free(record);
            return;
        }
        if (record->dwNeededSize <= record->dwTotalSize) break;
        size = record->dwNeededSize;
    }
    // The handle is the first 32 bits of the string data, which must lie inside the answer.
    const DWORD offset = record->dwStringOffset;
    DWORD handle = 0;
    const bool inside = record->dwStringSize >= sizeof(handle) && offset >= sizeof(VARSTRING) &&
                        offset <= size - sizeof(handle);
    if (inside)
        std::memcpy(&handle, reinterpret_cast<const BYTE*>(record) + offset, sizeof(handle));
    std::free(record);
    if (handle == 0) {
        ParlinkLog(u"TAPI: unable to obtain port handle.");
        return;
    }
    g_Line.dataPort.store(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
    ParlinkLog(u"TAPI: DataHandle: %X", handle);
    ParlinkLog(u"TAPI: SerialPortInitialize: %X", SerialPortInitialize());
}

void CloseCallDataPort() {
    HANDLE port = g_Line.dataPort.exchange(nullptr);
    HANDLE reader = g_Line.dataReaderThread;
    g_Line.dataReaderThread = nullptr;
    if (port != nullptr) CloseHandle(port);
    if (reader == nullptr) return;
    // The closed port ends the reader's wait and reads; it may still be delivering an event.
    UnlockLine();
    WaitForSingleObject(reader, INFINITE);
    LockLine();
    CloseHandle(reader);
}

extern "C" PARLINK_EXPORT BOOL SendData(const BYTE* buffer, DWORD length, DWORD* written) {
    ParlinkLog(u"TAPI: ++SendData");
    BOOL result = FALSE;
    HANDLE port = g_Line.dataPort.load();
    if (port != nullptr && (buffer != nullptr || length == 0)) {
        DWORD sent = 0;
        result = WriteFile(port, buffer, length, &sent, nullptr);
        if (written != nullptr) *written = sent;
        ParlinkLog(u"Sent %d bytes, res=%d", sent, result);
    }
    ParlinkLog(u"TAPI: --SendData");
    return result;
}
