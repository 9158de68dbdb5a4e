// The text input page: a full-screen page with a read-only prompt line, a multi-line input
// field and "OK"/"Cancel". It runs its own message loop and returns when the user chose.
#pragma once

#include <ce/types.h>

inline constexpr int TEXT_INPUT_RESULT_CHARS = 1024;
inline constexpr int TEXT_INPUT_PROMPT_ID = 1221;
inline constexpr int TEXT_INPUT_FIELD_ID = 1222;
inline constexpr DWORD TEXT_INPUT_PROMPT_STYLE = 0x50800880;  // child, visible, border, read-only
inline constexpr DWORD TEXT_INPUT_FIELD_STYLE = 0x50800004;   // child, visible, border, multi-line

// On return result holds the accepted text, at most maxLength characters and a zero (result
// must hold maxLength + 1 characters), or an empty text. maxLength 0 returns at once and leaves
// result untouched.
void TextInputPage(HINSTANCE instance, HWND owner, const WCHAR* title, const WCHAR* prompt,
                   const WCHAR* initialText, WCHAR* result, int maxLength);
