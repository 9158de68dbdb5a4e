// The device server's answers to the Bluetooth requests of its connections (the radio's mode and
// the failure injected into it), kept out of the dispatch so that the stack grows here.
#pragma once

#include "protocol/codec.h"
#include "server/bluetooth_radio.h"

namespace handheld {

// The answer to a Bluetooth request. automation: the connection is the handheld command or a
// test's automation client, the only ones that may inject failures.
proto::Result AnswerBluetoothRequest(BluetoothRadio& radio, const proto::Frame& frame,
                                     bool automation);

}  // namespace handheld
