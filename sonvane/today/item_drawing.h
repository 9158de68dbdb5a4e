// How the Today item looks: the button layout and the drawing of the whole item (the Today
// screen's background, the focus highlight, the pictures in their normal or highlighted form,
// and the labels).
#pragma once

#include "today_state.h"

#include <ce/types.h>

#include <string>

// Fills the ten button rectangles from the scale factors: button 0 the 20 x 20 icon, then
// nine 48 x 48 buttons side by side from x = 28 (all times the scale factors).
void Layout();

// Draws the whole item into dc, through a memory bitmap of the client size.
void Redraw(HDC dc);

// The label of a title: its first 9 characters, followed by "..." when it has 9 or more. The
// title field is read up to its zero or its 26th character, whichever comes first.
std::u16string ButtonLabel(const WCHAR (&title)[SHELL_TITLE_CHARS]);
