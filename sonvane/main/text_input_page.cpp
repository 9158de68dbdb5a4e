// The text input page.
#include "text_input_page.h"

#include "main_state.h"
#include "page_frame.h"

#include <ce/controls.h>
#include <ce/format.h>
#include <ce/gdi.h>
#include <ce/system.h>
#include <ce/window.h>

#include <algorithm>
#include <cstring>

namespace {

// One page at a time: the state is process-wide.
struct TextInputState {
    // RunPageLoop gets the address of this flag, and Finish sets it to end the loop.
    bool done;
    // The page's own copy of the text. The window procedure fills it without knowing the caller's
    // buffer or limit, which TextInputPage applies afterwards.
    WCHAR result[TEXT_INPUT_RESULT_CHARS];
    HWND owner;
    HINSTANCE instance;
    HWND page;
    HWND menuBar;
    HFONT font;
    HWND prompt;
    HWND field;
};
TextInputState g_TextInput;

// The prompt line at the top, the input field below it down to one line above the bottom.
void LayOut(HWND page) {
    const PageRows rows = PageLayout(page);
    MovePageControl(g_TextInput.prompt, rows.top);
    MovePageControl(g_TextInput.field, rows.middle);
}

// The text has to be fetched before WM_CLOSE goes out: closing destroys the page, and WM_DESTROY
// clears the field handle. Cancel leaves the buffer empty, so callers cannot tell it from OK on an
// empty field.
void Finish(HWND page, bool accepted) {
    if (accepted && g_TextInput.field != nullptr) {
        std::memset(g_TextInput.result, 0, sizeof(g_TextInput.result));
        GetWindowTextW(g_TextInput.field, g_TextInput.result, TEXT_INPUT_RESULT_CHARS);
        g_TextInput.result[TEXT_INPUT_RESULT_CHARS - 1] = 0;
    } else {
        std::memset(g_TextInput.result, 0, sizeof(g_TextInput.result));
    }
    g_TextInput.done = true;
    SendMessageW(page, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK TextInputProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Runs while OpenPageWindow is still creating the window, so the instance must already
            // be in the state and g_TextInput.page is not yet set.
            g_TextInput.menuBar = CreatePageMenuBar(page, g_TextInput.instance);
            return 0;
        case WM_DESTROY:
            if (g_TextInput.menuBar) DestroyWindow(g_TextInput.menuBar);
            g_TextInput.menuBar = nullptr;
            g_TextInput.prompt = nullptr;
            g_TextInput.field = nullptr;
            // Tells TextInputPage that the window is already gone, so that it does not destroy it
            // a second time.
            g_TextInput.page = nullptr;
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // Nothing is drawn, but the Begin/End pair marks the area as painted. Without it
            // WM_PAINT would keep coming.
            BeginPaint(page, &paint);
            EndPaint(page, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTINGCHANGE:
            LayOut(page);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == PAGE_OK) Finish(page, true);
            if (LOWORD(wParam) == PAGE_CANCEL) Finish(page, false);
            return 0;
        default:
            return DefWindowProcW(page, msg, wParam, lParam);
    }
}

}  // namespace

void TextInputPage(HINSTANCE instance, HWND owner, const WCHAR* title, const WCHAR* prompt,
                   const WCHAR* initialText, WCHAR* result, int maxLength) {
    if (maxLength <= 0 || result == nullptr) return;
    // Clears what the last page left behind. A done flag still set from it would end the new loop
    // at once.
    g_TextInput = {};
    g_TextInput.owner = owner;
    g_TextInput.instance = instance;
    // Set early, so that a failed open, Cancel and an empty field all leave the caller with an
    // empty text.
    result[0] = 0;

    WCHAR className[64] = {};
    // Gives each opening its own class name: a tick count of 500 and a random 42 give "TI_1F4:2A".
    swprintf(className, 64, u"TI_%X:%X", GetTickCount(), PageRandom());
    g_TextInput.page = OpenPageWindow(instance, className, title, TextInputProc);
    if (g_TextInput.page == nullptr) {
        // The class could not be registered, or there is no window: nothing to accept.
        ReturnToOwner(owner);
        return;
    }

    if (g_TextInput.font == nullptr) g_TextInput.font = CreatePageFont();
    const PageRows rows = PageLayout(g_TextInput.page);
    g_TextInput.prompt =
        CreatePageControl(g_TextInput.page, instance, u"edit", prompt ? prompt : u"",
                          TEXT_INPUT_PROMPT_STYLE, TEXT_INPUT_PROMPT_ID, rows.top);
    g_TextInput.field =
        CreatePageControl(g_TextInput.page, instance, u"edit", initialText ? initialText : u"",
                          TEXT_INPUT_FIELD_STYLE, TEXT_INPUT_FIELD_ID, rows.middle);
    for (HWND control : {g_TextInput.prompt, g_TextInput.field}) {
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_TextInput.font), 0);
    }
    if (g_TextInput.field) SetFocus(g_TextInput.field);

    RunPageLoop(&g_TextInput.done);
    if (g_TextInput.page != nullptr) DestroyWindow(g_TextInput.page);

    // An empty text needs no copy, since result already starts with a zero. For 300 characters and
    // a limit of 255, 255 are copied and the zero goes to result[255], hence the maxLength + 1
    // characters the caller provides.
    if (g_TextInput.result[0] != 0) {
        const size_t length = std::min<size_t>(std::char_traits<WCHAR>::length(g_TextInput.result),
                                               static_cast<size_t>(maxLength));
        std::memcpy(result, g_TextInput.result, length * sizeof(WCHAR));
        result[length] = 0;
    }
    ReturnToOwner(owner);
    // Deleted only after the page and its controls are gone, because the controls use the font
    // until then.
    if (g_TextInput.font) DeleteObject(g_TextInput.font);
    g_TextInput.font = nullptr;
}
