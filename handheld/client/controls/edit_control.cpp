// The edit field (class "edit"): single-line with horizontal scrolling, or multi-line; text
// typed from WM_CHAR (characters, backspace, Enter in multi-line fields), a caret moved by the
// arrow, Home and End keys, and painting in the font given with WM_SETFONT.
//
// The field keeps its whole text itself and answers WM_GETTEXT / WM_SETTEXT with it, so that
// GetWindowTextW of the program reads more than the server's 256-unit title. Every change is
// also given to the server as the window's title (cut to 256 units), which is what other
// processes and the handheld command see.
#include "controls/control_classes.h"

#include <ce/controls.h>
#include <ce/gdi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace ce::controls {
namespace {

struct EditState {
    std::u16string text;
    HFONT font = nullptr;
    size_t caret = 0;
    int scrollX = 0;  // pixels of a single-line field scrolled out to the left
    size_t limit = 0x7FFFFFFE;
    UINT id = 0;  // the control id given at creation
};

std::mutex g_lock;
std::map<HWND, EditState> g_edits;

EditState StateOf(HWND hwnd) {
    std::lock_guard lock(g_lock);
    return g_edits[hwnd];
}
void Store(HWND hwnd, const EditState& state) {
    std::lock_guard lock(g_lock);
    g_edits[hwnd] = state;
}

std::u16string TextOf(HWND hwnd) {
    return StateOf(hwnd).text;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

void NotifyChange(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) return;
    UINT id = StateOf(hwnd).id;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

// Where the caret stands when the program gives the field its text: after the text in a field
// the user types into, so typing goes on from there; at the start of a read-only field, which
// then shows the beginning of a text too long for it (a prompt, a path).
size_t CaretForNewText(DWORD style, const std::u16string& text) {
    return (style & ES_READONLY) ? 0 : text.size();
}

// Puts `text` in the field and the caret at `caret`.
void Replace(HWND hwnd, EditState& state, const std::u16string& text, size_t caret) {
    state.text = text;
    state.caret = std::min(caret, text.size());
    Store(hwnd, state);
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyChange(hwnd);
}

void OnChar(HWND hwnd, WCHAR ch) {
    DWORD style = StyleOf(hwnd);
    if (style & ES_READONLY) return;
    EditState state = StateOf(hwnd);
    std::u16string text = TextOf(hwnd);
    size_t caret = std::min(state.caret, text.size());
    if (ch == VK_BACK) {
        if (caret == 0) return;
        // A line break typed as CR LF goes as one.
        size_t cut = (caret >= 2 && text[caret - 2] == u'\r' && text[caret - 1] == u'\n') ? 2 : 1;
        text.erase(caret - cut, cut);
        Replace(hwnd, state, text, caret - cut);
        return;
    }
    std::u16string insert;
    if (ch == u'\r' || ch == u'\n') {
        if (!(style & ES_MULTILINE)) return;
        insert = u"\r\n";
    } else if (ch < 0x20) {
        return;  // other control characters are not text
    } else {
        insert.assign(1, ch);
    }
    if (text.size() + insert.size() > state.limit) return;
    text.insert(caret, insert);
    Replace(hwnd, state, text, caret + insert.size());
}

void OnKeyDown(HWND hwnd, WPARAM key) {
    EditState state = StateOf(hwnd);
    std::u16string text = TextOf(hwnd);
    size_t caret = std::min(state.caret, text.size());
    switch (key) {
        case VK_LEFT:
            if (caret > 0) --caret;
            break;
        case VK_RIGHT:
            if (caret < text.size()) ++caret;
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = text.size();
            break;
        case VK_DELETE:
            if (!(StyleOf(hwnd) & ES_READONLY) && caret < text.size()) {
                text.erase(caret, 1);
                Replace(hwnd, state, text, caret);
            }
            return;
        default:
            return;
    }
    state.caret = caret;
    Store(hwnd, state);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (dc != nullptr) {
        EditState state = StateOf(hwnd);
        DWORD style = StyleOf(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        if (style & WS_BORDER) {
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, client.left, client.top, client.right, client.bottom);
        }
        HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        std::u16string text = TextOf(hwnd);
        RECT area{client.left + 2, client.top + 1, client.right - 2, client.bottom - 1};
        if (style & ES_MULTILINE) {
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                      DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        } else {
            // Keep the caret in view: scroll so that the text before it fits the field.
            SIZE before{};
            size_t caret = std::min(state.caret, text.size());
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(caret), &before);
            int width = area.right - area.left;
            if (before.cx - state.scrollX > width) state.scrollX = before.cx - width;
            if (before.cx < state.scrollX) state.scrollX = before.cx;
            Store(hwnd, state);
            ExtTextOutW(dc, area.left - state.scrollX, area.top, ETO_CLIPPED, &area, text.c_str(),
                        static_cast<UINT>(text.size()), nullptr);
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            EditState state;
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (create != nullptr) {
                state.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(create->hMenu));
                if (create->lpszName != nullptr) state.text = create->lpszName;
            }
            const DWORD style = create != nullptr ? static_cast<DWORD>(create->style) : 0;
            state.caret = CaretForNewText(style, state.text);
            Store(hwnd, state);
            return 0;
        }
        case WM_DESTROY: {
            std::lock_guard lock(g_lock);
            g_edits.erase(hwnd);
            return 0;
        }
        case WM_SETFONT: {
            EditState state = StateOf(hwnd);
            state.font = reinterpret_cast<HFONT>(wParam);
            Store(hwnd, state);
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(StateOf(hwnd).font);
        case WM_SETTEXT: {
            // The program sets the text: no EN_CHANGE, the caret as for a new field.
            EditState state = StateOf(hwnd);
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            state.text = text != nullptr ? text : u"";
            state.caret = CaretForNewText(StyleOf(hwnd), state.text);
            state.scrollX = 0;
            Store(hwnd, state);
            InvalidateRect(hwnd, nullptr, TRUE);
            return DefWindowProcW(hwnd, WM_SETTEXT, 0,
                                  reinterpret_cast<LPARAM>(state.text.c_str()));
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            auto room = static_cast<size_t>(wParam);
            if (buffer == nullptr || room == 0) return 0;
            std::u16string text = TextOf(hwnd);
            size_t n = std::min(text.size(), room - 1);
            std::copy_n(text.begin(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(TextOf(hwnd).size());
        case WM_CHAR:
            OnChar(hwnd, static_cast<WCHAR>(wParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_GETSEL: {
            size_t caret = std::min(StateOf(hwnd).caret, TextOf(hwnd).size());
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(caret);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(caret);
            return MAKELONG(caret, caret);
        }
        case EM_SETSEL: {
            EditState state = StateOf(hwnd);
            size_t length = TextOf(hwnd).size();
            state.caret = lParam < 0 ? length : std::min(static_cast<size_t>(lParam), length);
            Store(hwnd, state);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case EM_LIMITTEXT: {
            EditState state = StateOf(hwnd);
            state.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
            Store(hwnd, state);
            return 0;
        }
        case EM_SETREADONLY: {
            DWORD style = StyleOf(hwnd);
            style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
            return 1;
        }
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ce::controls
