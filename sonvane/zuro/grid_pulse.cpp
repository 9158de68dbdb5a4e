// The pulse step and its restart.
#include "grid_pulse.h"

#include "grid_layout.h"
#include "grid_paint.h"
#include "grid_theme.h"
#include "zuro_state.h"

#include <ce/window.h>

PulseState g_Pulse = {.fade = 0, .pulseRunning = 1, .pulseDirection = 1, .pulseSelection = -1};

void ResetPulse() {
    g_Pulse = {.fade = 0, .pulseRunning = 1, .pulseDirection = 1, .pulseSelection = -1};
}

void RestartPulse() {
    g_Pulse.fade = 0;
    g_Pulse.pulseRunning = 1;
    g_Pulse.pulseDirection = 1;
    WakePulse();
}

void WakePulse() {
    if (g_Zuro.state.hwnd) SetTimer(g_Zuro.state.hwnd, PULSE_TIMER_ID, PULSE_PERIOD_MS, nullptr);
}

bool PulseTick() {
    const GridWindowState& state = g_Zuro.state;
    if (!g_Theme.animations) {
        g_Pulse.fade = 100;
        return false;
    }
    // A selection that moved without restarting the pulse (Back, Next, opening a group, a
    // refresh) shows its highlighted form at once and stays so.
    if (state.selection != g_Pulse.pulseSelection && g_Pulse.fade == 100) return false;
    g_Pulse.pulseSelection = state.selection;
    if (!g_Pulse.pulseRunning) return false;

    g_Pulse.fade =
        static_cast<BYTE>((g_Pulse.fade + g_Pulse.pulseDirection * 50 * g_Zuro.SFx) & 0xFF);
    InvalidateCell(state.selection - state.page * GRID_CELLS);

    if (g_Pulse.pulseDirection > 0 && g_Pulse.fade >= 100) {
        g_Pulse.fade = 100;
        g_Pulse.pulseDirection = -1;
    } else if (g_Pulse.pulseDirection < 0 && g_Pulse.fade == 0) {
        g_Pulse.pulseDirection = 1;
    }
    // A cell without a picture never ends the pulse (only a picture drawn at 100 does), and
    // nothing of it shows there: the timer rests until the selection or the document changes.
    return CellShowsPicture(state.selection);
}
