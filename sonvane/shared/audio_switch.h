// The stereo and mono switch of a headset's service item, as `main` and the Today item both run
// it: the monitor is asked for the current state, then told to switch to the opposite one.
#pragma once

#include "messages.h"

#include <ce/types.h>

class CStrings;
struct ShellDocument;

enum class AudioPath { Stereo, Mono };

// What the switch needs from the deliverable that runs it.
struct AudioSwitchClient {
    HWND owner;                       // owns the message boxes
    HINSTANCE instance;               // whose wait cursor shows while the monitor switches
    CStrings* strings;                // the texts of "S41" and "S42"
    const MonitorMessages* messages;  // the GET and SET numbers
};

// Item `item` of group `group` of document: GET, the log line, then (unless the service is
// disabled, which shows "S41" captioned with the item's title) SET with the negated state and
// lParam = group | item << 16 under the wait cursor; "S42" when the monitor does not answer 1.
// *state holds the monitor's answer to GET, then the state asked for. Indexes outside the
// document do nothing.
void SwitchServiceAudio(const AudioSwitchClient& client, AudioPath path,
                        const ShellDocument& document, int group, int item, bool* state);
