// The pulse: a newly selected group's picture fades from its normal to its highlighted form,
// one step of 50 x SFx per cent at every tick of the 10 ms timer, repainting only the selected
// cell. With animations off the fade is held at 100. The timer runs only while the pulse moves:
// a resting grid costs its program no wake-ups.
#pragma once

#include <ce/types.h>

inline constexpr UINT_PTR PULSE_TIMER_ID = 12345;
inline constexpr UINT PULSE_PERIOD_MS = 10;

struct PulseState {
    BYTE fade;           // 0..100: share of the highlighted form in the cross-fade
    BYTE pulseRunning;   // the pulse is still to advance
    int pulseDirection;  // +1 rising, -1 falling
    int pulseSelection;  // the selection at the last tick
};

extern PulseState g_Pulse;

// The WM_TIMER step; false once the pulse rests, when later ticks would change nothing that
// shows until the selection, the document or the theme changes (the window then stops the
// timer).
bool PulseTick();
// A new selection starts the fade again from 0, with the timer.
void RestartPulse();
// Starts the timer of the grid window again (when there is a window), for a change a tick must
// see: a new selection or a theme read again.
void WakePulse();
// Back to the state at load.
void ResetPulse();
