// Assigning and restoring key 113 of the Today or Home screen.
#include "today_key.h"

#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

namespace {

// Every read clears a 255-character buffer and asks for at most 255 bytes, so a missing value
// or one longer than 127 characters reads as empty and the text always ends with a zero.
constexpr DWORD kReadChars = 255;
constexpr DWORD kReadBytes = 255;

void ReadText(HKEY key, const WCHAR* name, WCHAR (&buffer)[kReadChars]) {
    for (WCHAR& c : buffer) c = 0;
    DWORD size = kReadBytes;
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
        for (WCHAR& c : buffer) c = 0;
    }
}

void WriteText(HKEY key, const WCHAR* name, const WCHAR* text) {
    DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

}  // namespace

void AssignTodayKey(const WCHAR* program, const WCHAR* label, bool isPocketPC, bool assign) {
    HKEY key = nullptr;
    LONG opened = RegCreateKeyExW(HKEY_CURRENT_USER, isPocketPC ? TODAY_KEYS_113 : HOME_KEYS_113, 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened == ERROR_SUCCESS) {
        WCHAR text[kReadChars];
        if (assign) {
            ReadText(key, u"", text);
            WriteText(key, u"Bakup_Default", text);
            ReadText(key, u"Open", text);
            WriteText(key, u"Bakup_Open", text);
            WriteText(key, u"", label);
            WriteText(key, u"Open", program);
        } else {
            ReadText(key, u"Bakup_Default", text);
            WriteText(key, u"", text[0] != 0 ? text : u"Contacts");
            ReadText(key, u"Bakup_Open", text);
            WriteText(key, u"Open", text[0] != 0 ? text : u":MSCONTACTS");
        }
        RegCloseKey(key);
    }
    PostMessageW(GetDesktopWindow(), WM_SHELL_KEYS_CHANGED, TODAY_KEY_NUMBER, 0);
}
