// The one window every platform program shows: a top-level window of the program's own class,
// titled like the page it shows, with the title painted as a heading and the page text in a
// body child of the class "ce.ProgramText" whose window text is that page text (so that the
// automation can read what the program shows). WM_CLOSE ends the program.
#pragma once

#include <ce/types.h>

#include <string>

namespace handheld::programs {

inline constexpr const char16_t* kProgramTextClass = u"ce.ProgramText";

// The heading band at the top of a program's window: its height, and painting it with the title
// (inside WM_PAINT of the main window).
int HeadingHeight();
void PaintHeading(HWND hwnd, const std::u16string& title);

// Shows the program's main window (already made) and runs the message loop until it is
// closed; the program's exit code.
int RunMessageLoop(HWND hwnd);

// Opens the window and runs the message loop until it is closed; the program's exit code.
// 1 when the window cannot be made.
int RunProgramWindow(HINSTANCE instance, const char16_t* className, const std::u16string& title,
                     const std::u16string& body);

}  // namespace handheld::programs
