// The message boxes of `main`: always owned by the grid window, with texts from the string
// table (at most 255 characters) and one of the fixed captions.
#pragma once

#include <ce/types.h>

inline constexpr WCHAR CAPTION_INFO[] = u"Info";
inline constexpr WCHAR CAPTION_ERROR[] = u"Error";
inline constexpr WCHAR CAPTION_CONFIRM[] = u"Confirm";
inline constexpr WCHAR CAPTION_ACTION_REQUIRED[] = u"Action Required";
inline constexpr WCHAR CAPTION_AUTO_BLUETOOTH[] = u"Auto Bluetooth";

// The longest text taken from the string table for a box.
inline constexpr int BOX_TEXT_CHARS = 255;

// An information box with the text of key and the given caption.
void ShowInfo(const WCHAR* key, const WCHAR* caption);
// The same with literal text (the accepted reply text) and the text of captionKey as caption.
void ShowInfoText(const WCHAR* text, const WCHAR* captionKey);
// An error box (stop icon) with the text of key.
void ShowError(const WCHAR* key, const WCHAR* caption = CAPTION_ERROR);
// A Yes/No question with the text of key; true only for Yes.
bool AskYesNo(const WCHAR* key, const WCHAR* caption);
// Explains a step with the text of key in an information box captioned "Info", only while the
// Notifications setting is on.
void Explain(const WCHAR* key);
