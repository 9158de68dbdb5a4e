// The transitions: when a group opens, the picture of the grid as it was zooms away toward the
// centre; after Back or Next it slides aside. A snapshot of the window is taken before the
// change; the paints that follow draw at most two frames over the new content, each frame
// asking for the next by invalidating its rectangle.
#pragma once

#include <ce/types.h>

struct TransitionSnapshot {
    HBITMAP picture;  // the window's content before the change; null until the first snapshot
    void* pixels;     // its pixel bits
    int width;        // its size: the client size when it was taken
    int height;
    int steps;    // (3 - SFx) x 7
    int step;     // current step, starts at 1 and is multiplied by 8 after each frame
    DWORD pause;  // milliseconds to wait after each frame
};

extern TransitionSnapshot g_Snapshot;

inline constexpr DWORD TRANSITION_PAUSE_MS = 10;

// Copies the window's client area into a new snapshot picture.
void TakeSnapshot(HWND window);
// Deletes the snapshot picture.
void ReleaseSnapshot();

// The rectangle the next frame covers for a client of w x h, or false when no frame is due
// (no snapshot, or the last step is done). Zoom: inset by step x (w / steps) and step x
// (h / steps) on each side. Slide, direction +1 (Back): the left edge moves right by
// step x (w / steps); direction -1 (Next): the right edge moves left by as much.
bool ZoomFrameRect(int w, int h, RECT* rect);
bool SlideFrameRect(int w, int h, int direction, RECT* rect);

// Draw the next frame into the memory DC, wait the pause, advance the step and invalidate the
// frame's rectangle on the grid window so that the next paint draws the next frame.
void ZoomFrame(HDC memoryDC, int w, int h);
void SlideFrame(HDC memoryDC, int w, int h, int direction);

// The wait after a frame; tests replace it so that frames cost no time.
using TransitionSleep = void (*)(DWORD milliseconds);
void SetTransitionSleep(TransitionSleep sleep);
