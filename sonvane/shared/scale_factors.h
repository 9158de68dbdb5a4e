// The screen scale factors SFx and SFy: every pixel size of the user interface is a base size
// multiplied by them. Each axis is scaled on its own, from the screen width or height.
#pragma once

// 1 for 240, 320 or 400 pixels; 2 for 480 or 640 pixels and for 800 pixels and more; any other
// size keeps `initial` (`main` starts its factors at 1, the Today item at 0).
int ScaleFactorFor(int pixels, int initial);

// Reads the screen size (GetDC(NULL), HORZRES, VERTRES) into width and height.
void ReadScreenSize(int* width, int* height);
