// The grid window: creation with the host's class and title (once per process), the window
// procedure that dispatches every message to its handler, the refresh message from the host,
// and the message loop.
#pragma once

#include <ce/types.h>

// The steps of Zuro_CreateWND; the window, or 0 on failure or when it exists already.
HWND CreateGridWindow(HINSTANCE hostInstance, const WCHAR* className, const WCHAR* title);

LRESULT CALLBACK GridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_SHELL_REFRESH: reload the theme; with reset 1 go back to the top level with the centre cell
// selected; repaint.
void RefreshGrid(WPARAM reset);
