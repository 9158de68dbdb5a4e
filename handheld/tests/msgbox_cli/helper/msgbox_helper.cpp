// A device program for the tests of `handheld msgbox`: it opens an owner window, shows one
// message box chosen by its argument and writes the button chosen (IDOK 1, IDYES 6, IDNO 7)
// to the device file "\msgbox_result.txt", written whole before it appears.
//   yesno: "Confirm", text with quotes and a line break, Yes/No, question icon
//   ok:    "Note", "Done", OK, information icon
//   error: "Failure", "It broke", OK, stop icon
//   plain: "Plain", "No icon", OK
#include <ce/controls.h>
#include <ce/files.h>
#include <ce/module.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Box {
    const char16_t* mode;
    const char16_t* caption;
    const char16_t* text;
    UINT type;
};

constexpr Box kBoxes[] = {
    {u"yesno", u"Confirm", u"Switch \"stereo\" on?\nNow", MB_YESNO | MB_ICONQUESTION},
    {u"ok", u"Note", u"Done", MB_OK | MB_ICONINFORMATION},
    {u"error", u"Failure", u"It broke", MB_OK | MB_ICONHAND},
    {u"plain", u"Plain", u"No icon", MB_OK},
};

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string mode = commandLine != nullptr ? commandLine : u"";
    const Box* box = nullptr;
    for (const Box& candidate : kBoxes) {
        if (mode == candidate.mode) box = &candidate;
    }
    if (box == nullptr) return 2;

    WNDCLASSW owner{};
    owner.lpfnWndProc = OwnerProc;
    owner.hInstance = instance;
    owner.lpszClassName = u"msgbox.Owner";
    RegisterClassW(&owner);
    HWND hwnd =
        CreateWindowExW(0, u"msgbox.Owner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 3;

    int answer = MessageBoxW(hwnd, box->text, box->caption, box->type);

    // Binary: the test reads the answer back on the host, byte for byte.
    FILE* out = _wfopen(u"\\msgbox_result.tmp", u"wb");
    if (out == nullptr) return 4;
    std::fprintf(out, "%d\n", answer);
    std::fclose(out);
    MoveFileW(u"\\msgbox_result.tmp", u"\\msgbox_result.txt");
    DestroyWindow(hwnd);
    return 0;
}
