// The handheld's serial port functions, as they work on a call's data port (the handle that
// lineGetID gives for "comm/datamodem", see ce/tapi.h): port settings, time-outs and the
// character-received event. Bytes move with ReadFile and WriteFile, and the port is closed with
// CloseHandle.
//
// The functions live in libce (the data port is a stream device of its handle table); the other
// end of the port is the remote side of the call, kept by the cellular modem of the device
// server (`handheld phone data-send`, `handheld phone data-received`).
//
// Behaviour of the data port:
// - Settings and time-outs are kept per port and read back as written; they do not change how
//   bytes move (there is no line speed to honour).
// - ReadFile returns at once with what has arrived when ReadIntervalTimeout is MAXDWORD and both
//   read totals are 0; otherwise it waits up to the total time-out for the bytes asked for (with
//   all read time-outs 0, until at least one byte has arrived).
// - WaitCommEvent waits until an event of the mask happens (only EV_RXCHAR is reported: bytes
//   are waiting to be read, including bytes that were already waiting when it was called). It
//   fails at once with ERROR_INVALID_HANDLE when the port is closed, also from another thread
//   while it waits, and with ERROR_BROKEN_PIPE when the call has ended.
#pragma once

#include <ce/types.h>

#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFF
#endif

#ifndef CE_OVERLAPPED_DECLARED
#define CE_OVERLAPPED_DECLARED
// Overlapped operations are not offered on the handheld; pass NULL.
struct OVERLAPPED {
    uintptr_t Internal;
    uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;
#endif

// Port events (SetCommMask, WaitCommEvent).
#define EV_RXCHAR 0x0001
#define EV_RXFLAG 0x0002
#define EV_TXEMPTY 0x0004

#define CBR_9600 9600
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_57600 57600
#define CBR_115200 115200

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03

// The port settings (device control block), 28 bytes. The flag bits share one 32-bit word, bit 0
// first.
struct DCB {
    DWORD DCBlength;  // sizeof(DCB)
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
typedef DCB* LPDCB;

// Time-outs in milliseconds.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
typedef COMMTIMEOUTS* LPCOMMTIMEOUTS;

static_assert(sizeof(DCB) == 28, "DCB is 28 bytes");
static_assert(sizeof(COMMTIMEOUTS) == 20, "COMMTIMEOUTS is 20 bytes");

extern "C" {

// FALSE with ERROR_INVALID_HANDLE for a handle that is not an open serial port;
// SetCommState also refuses a DCBlength other than sizeof(DCB) with ERROR_INVALID_PARAMETER.
BOOL GetCommState(HANDLE port, LPDCB dcb);
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
// Sets the events WaitCommEvent waits for; a waiting WaitCommEvent returns at once with 0.
BOOL SetCommMask(HANDLE port, DWORD eventMask);
BOOL GetCommMask(HANDLE port, LPDWORD eventMask);
// *eventMask receives the events that happened. overlapped must be NULL.
BOOL WaitCommEvent(HANDLE port, LPDWORD eventMask, LPOVERLAPPED overlapped);

}  // extern "C"
