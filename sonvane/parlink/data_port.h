// The data port of a connected call: a serial port that the platform hands out for the call,
// set up here, read by SerialPortReadThread (every chunk becomes event 13) and written by
// SendData. At most one port is open at a time.
#pragma once

// With the lock held, on the event thread, when a followed call connects and no port is open.
void OpenCallDataPort();
// With the lock held: closes the port and waits for its reader to end. The lock is left while
// the reader ends, because the reader may be delivering an event whose callback calls exports.
void CloseCallDataPort();
