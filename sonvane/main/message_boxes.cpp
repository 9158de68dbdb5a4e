// Message boxes with texts from the string table.
#include "message_boxes.h"

#include "main_state.h"

#include <ce/controls.h>

#include <string>

namespace {

// The lookup buffer is overwritten by the next lookup, so the caption is copied first.
std::u16string Text(const WCHAR* key) {
    return std::u16string(g_Strings.Lookup(key, BOX_TEXT_CHARS));
}

int Box(const WCHAR* text, const WCHAR* caption, UINT type) {
    return MessageBoxW(g_Main.mainWindow, text, caption, type);
}

}  // namespace

void ShowInfo(const WCHAR* key, const WCHAR* caption) {
    Box(Text(key).c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

void ShowInfoText(const WCHAR* text, const WCHAR* captionKey) {
    Box(text, Text(captionKey).c_str(), MB_OK | MB_ICONINFORMATION);
}

void ShowError(const WCHAR* key, const WCHAR* caption) {
    Box(Text(key).c_str(), caption, MB_OK | MB_ICONHAND);
}

bool AskYesNo(const WCHAR* key, const WCHAR* caption) {
    return Box(Text(key).c_str(), caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Explain(const WCHAR* key) {
    if (g_Main.settings.Switch[Notifications] != 0) ShowInfo(key, CAPTION_INFO);
}
