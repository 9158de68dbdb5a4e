// Taking the snapshot and drawing the zoom and slide frames.
#include "grid_transition.h"

#include "zuro_state.h"

#include <ce/gdi.h>
#include <ce/threads.h>
#include <ce/window.h>

#include <algorithm>

// Keeps one picture of the window and draws it, shrunk or shifted, over newly painted content.
// TakeSnapshot fills g_Snapshot; each later ZoomFrame or SlideFrame gets its rectangle from the
// matching rectangle function, draws, and hands over to FinishFrame, which waits, advances the
// step and invalidates the area so that the next paint continues. The chain ends when the step
// reaches the step count.
TransitionSnapshot g_Snapshot = {};

namespace {

TransitionSleep g_sleep = nullptr;

// Also guards the divisions by steps in the rectangle functions: SFx 3 gives 0 steps, so no frame
// is due and nothing is divided by zero.
bool FrameDue() {
    return g_Snapshot.picture && g_Snapshot.steps > 0 && g_Snapshot.step < g_Snapshot.steps;
}

// The pause, the next step and the request for the next frame.
void FinishFrame(const RECT& rect) {
    if (g_sleep) {
        g_sleep(g_Snapshot.pause);
    } else {
        Sleep(g_Snapshot.pause);
    }
    // With 14 steps (SFx 1) the step goes 1, 8, 64, which gives two frames; with 7 steps (SFx 2)
    // it goes 1, 8, which gives one.
    g_Snapshot.step *= 8;
    // Past the middle of the window the zoom rectangle turns inside out (the picture is drawn
    // mirrored); the repaint still has to cover it, or the last frame would stay on screen.
    RECT dirty = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                  std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    // InvalidateRect with a null window would redraw every window, hence the check.
    if (g_Zuro.state.hwnd) InvalidateRect(g_Zuro.state.hwnd, &dirty, FALSE);
}

}  // namespace

void SetTransitionSleep(TransitionSleep sleep) {
    g_sleep = sleep;
}

void ReleaseSnapshot() {
    if (g_Snapshot.picture) DeleteObject(g_Snapshot.picture);
    g_Snapshot = {};
}

void TakeSnapshot(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    // This must come before the fields are set, since it zeroes the whole record.
    ReleaseSnapshot();
    g_Snapshot.steps = (3 - g_Zuro.SFx) * 7;
    g_Snapshot.pause = TRANSITION_PAUSE_MS;
    g_Snapshot.step = 1;
    // An empty client leaves the picture null, so FrameDue refuses the frames.
    if (w <= 0 || h <= 0) return;

    HDC windowDC = GetDC(window);
    HDC memoryDC = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    g_Snapshot.picture = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (g_Snapshot.picture) {
        g_Snapshot.pixels = bits;
        g_Snapshot.width = w;
        g_Snapshot.height = h;
        HGDIOBJ previous = SelectObject(memoryDC, g_Snapshot.picture);
        if (windowDC) BitBlt(memoryDC, 0, 0, w, h, windowDC, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one DC at a time, so it is let go here for the DC
        // that each frame makes.
        SelectObject(memoryDC, previous);
    }
    if (memoryDC) DeleteDC(memoryDC);
    if (windowDC) ReleaseDC(window, windowDC);
}

bool ZoomFrameRect(int w, int h, RECT* rect) {
    if (!FrameDue()) return false;
    const int dx = w / g_Snapshot.steps;
    const int dy = h / g_Snapshot.steps;
    const int s = g_Snapshot.step;
    *rect = {s * dx, s * dy, w - s * dx, h - s * dy};
    return true;
}

bool SlideFrameRect(int w, int h, int direction, RECT* rect) {
    if (!FrameDue()) return false;
    const int dx = w / g_Snapshot.steps;
    const int s = g_Snapshot.step;
    *rect = {direction == 1 ? s * dx : 0, 0, direction == -1 ? w - s * dx : w, h};
    return true;
}

void ZoomFrame(HDC memoryDC, int w, int h) {
    RECT r;
    if (!ZoomFrameRect(w, h, &r)) return;
    HDC pictureDC = CreateCompatibleDC(memoryDC);
    HGDIOBJ previous = SelectObject(pictureDC, g_Snapshot.picture);
    StretchBlt(memoryDC, r.left, r.top, r.right - r.left, r.bottom - r.top, pictureDC, 0, 0,
               g_Snapshot.width, g_Snapshot.height, SRCCOPY);
    SelectObject(pictureDC, previous);
    DeleteDC(pictureDC);
    FinishFrame(r);
}

void SlideFrame(HDC memoryDC, int w, int h, int direction) {
    RECT r;
    if (!SlideFrameRect(w, h, direction, &r)) return;
    // For Next with w 140 and 7 steps, step 1 gives 20: source columns 20 to 139 land at 0 to 119.
    // It must be read before FinishFrame changes the step.
    const int sourceX = direction == -1 ? g_Snapshot.step * (w / g_Snapshot.steps) : 0;
    HDC pictureDC = CreateCompatibleDC(memoryDC);
    HGDIOBJ previous = SelectObject(pictureDC, g_Snapshot.picture);
    BitBlt(memoryDC, r.left, r.top, r.right - r.left, r.bottom - r.top, pictureDC, sourceX, 0,
           SRCCOPY);
    SelectObject(pictureDC, previous);
    DeleteDC(pictureDC);
    FinishFrame(r);
}
