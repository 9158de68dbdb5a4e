// Message boxes: MessageBoxW opens a top-level window of the class "ce.MessageBox" (its title is
// the caption) and runs a modal loop until a button is chosen: by a tap, by Enter or Escape, or
// through automation. The loop dispatches everything the thread receives meanwhile, so the
// caller's other windows keep answering messages sent to them.
//
// Automation reads and answers a box through two registered messages sent to the box window:
// "ce.MessageBox.Query" (wParam 0: owner, 1: MB_ flags, 2: text length, 3: the character at
// index lParam) and "ce.MessageBox.Answer" (wParam IDOK, IDYES or IDNO; 1 when accepted).
#include "controls/control_classes.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/handheld.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Box {
    HWND owner = nullptr;
    std::u16string caption;
    std::u16string text;
    UINT type = 0;
    std::vector<int> buttons;
    int answer = 0;
    unsigned depth = 0;  // nesting: the innermost open box has the largest
};

std::mutex g_lock;
std::map<HWND, Box> g_boxes;
unsigned g_depth = 0;

// The box this thread is creating. Another program can find the new window and ask it while
// CreateWindowExW still waits on the server; its first message takes this record, so the box
// never answers as unknown.
thread_local const Box* t_creating = nullptr;

// The box window that took the record of t_creating (null before its first message).
thread_local HWND t_created = nullptr;

// Registers the record of a box window; g_lock held. Nothing when it is registered already.
void AdoptBox(HWND hwnd, const Box& record) {
    if (g_boxes.count(hwnd) != 0) return;
    Box& box = g_boxes[hwnd] = record;
    box.depth = ++g_depth;
    t_created = hwnd;
}

UINT QueryMessage() {
    static const UINT message = RegisterWindowMessageW(u"ce.MessageBox.Query");
    return message;
}
UINT AnswerMessage() {
    static const UINT message = RegisterWindowMessageW(u"ce.MessageBox.Answer");
    return message;
}

const char16_t* LabelOf(int button) {
    switch (button) {
        case IDYES:
            return u"Yes";
        case IDNO:
            return u"No";
        default:
            return u"OK";
    }
}

// The button rectangles along the bottom of the box's client area.
std::vector<RECT> ButtonRects(HWND hwnd, size_t count) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int scale = ce::ScreenScale();
    int width = 60 * scale, height = 22 * scale, gap = 8 * scale;
    int total = static_cast<int>(count) * width + static_cast<int>(count - 1) * gap;
    int left = (client.right - total) / 2;
    int top = client.bottom - height - 6 * scale;
    std::vector<RECT> rects;
    for (size_t i = 0; i < count; ++i) {
        int x = left + static_cast<int>(i) * (width + gap);
        rects.push_back(RECT{x, top, x + width, top + height});
    }
    return rects;
}

bool Answer(HWND hwnd, int answer) {
    bool accepted = false;
    {
        std::lock_guard lock(g_lock);
        auto it = g_boxes.find(hwnd);
        if (it != g_boxes.end() && it->second.answer == 0 &&
            std::find(it->second.buttons.begin(), it->second.buttons.end(), answer) !=
                it->second.buttons.end()) {
            it->second.answer = answer;
            accepted = true;
        }
    }
    // An answer that arrives as a sent message leaves GetMessageW waiting: wake the loop.
    if (accepted) PostMessageW(hwnd, WM_NULL, 0, 0);
    return accepted;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    Box box;
    {
        std::lock_guard lock(g_lock);
        auto it = g_boxes.find(hwnd);
        if (it != g_boxes.end()) box = it->second;
    }
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        int scale = ce::ScreenScale();
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, client.right, client.bottom);
        RECT title{0, 0, client.right, 20 * scale};
        FillRect(dc, &title, GetSysColorBrush(COLOR_HIGHLIGHT));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT titleText{4 * scale, 0, client.right, title.bottom};
        DrawTextW(dc, box.caption.c_str(), -1, &titleText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        int iconWidth = (box.type & 0xF0) != 0 ? 24 * scale : 0;
        if (iconWidth != 0) {
            // The icon's colour tells stop (red), question (blue) and information (green) apart.
            COLORREF colour = (box.type & 0xF0) == MB_ICONHAND       ? RGB(0xC0, 0x20, 0x20)
                              : (box.type & 0xF0) == MB_ICONQUESTION ? RGB(0x20, 0x40, 0xC0)
                                                                     : RGB(0x20, 0x90, 0x30);
            HBRUSH brush = CreateSolidBrush(colour);
            RECT icon{6 * scale, title.bottom + 6 * scale, 22 * scale, title.bottom + 22 * scale};
            FillRect(dc, &icon, brush);
            DeleteObject(brush);
        }
        std::vector<RECT> buttons = ButtonRects(hwnd, box.buttons.size());
        RECT body{6 * scale + iconWidth, title.bottom + 4 * scale, client.right - 6 * scale,
                  buttons.empty() ? client.bottom : buttons.front().top - 4 * scale};
        DrawTextW(dc, box.text.c_str(), -1, &body, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        for (size_t i = 0; i < buttons.size(); ++i) {
            Rectangle(dc, buttons[i].left, buttons[i].top, buttons[i].right, buttons[i].bottom);
            DrawTextW(dc, LabelOf(box.buttons[i]), -1, &buttons[i],
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &paint);
}

}  // namespace

namespace ce::controls {

LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (t_creating != nullptr) {
        std::lock_guard lock(g_lock);
        AdoptBox(hwnd, *t_creating);
        t_creating = nullptr;
    }
    if (msg == QueryMessage() && msg != 0) {
        std::lock_guard lock(g_lock);
        auto it = g_boxes.find(hwnd);
        if (it == g_boxes.end()) return -1;
        const Box& box = it->second;
        switch (wParam) {
            case 0:
                return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(box.owner));
            case 1:
                return static_cast<LRESULT>(box.type);
            case 2:
                return static_cast<LRESULT>(box.text.size());
            case 3:
                return (lParam >= 0 && static_cast<size_t>(lParam) < box.text.size())
                           ? static_cast<LRESULT>(box.text[static_cast<size_t>(lParam)])
                           : -1;
            default:
                return -1;
        }
    }
    if (msg == AnswerMessage() && msg != 0) return Answer(hwnd, static_cast<int>(wParam)) ? 1 : 0;
    switch (msg) {
        case WM_LBUTTONUP: {
            POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            std::vector<int> buttons;
            {
                std::lock_guard lock(g_lock);
                auto it = g_boxes.find(hwnd);
                if (it == g_boxes.end()) return 0;
                buttons = it->second.buttons;
            }
            std::vector<RECT> rects = ButtonRects(hwnd, buttons.size());
            for (size_t i = 0; i < rects.size(); ++i) {
                if (point.x >= rects[i].left && point.x < rects[i].right &&
                    point.y >= rects[i].top && point.y < rects[i].bottom) {
                    Answer(hwnd, buttons[i]);
                }
            }
            return 0;
        }
        case WM_KEYDOWN: {
            std::vector<int> buttons;
            {
                std::lock_guard lock(g_lock);
                auto it = g_boxes.find(hwnd);
                if (it == g_boxes.end()) return 0;
                buttons = it->second.buttons;
            }
            if (wParam == VK_RETURN) Answer(hwnd, buttons.front());
            if (wParam == VK_ESCAPE) Answer(hwnd, buttons.back());
            return 0;
        }
        case WM_CLOSE: {
            // Closing a box is choosing its last button (OK, or No). Answer wakes the modal
            // loop, which may be waiting in GetMessageW when the close came from elsewhere.
            int last = 0;
            {
                std::lock_guard lock(g_lock);
                auto it = g_boxes.find(hwnd);
                if (it != g_boxes.end()) last = it->second.buttons.back();
            }
            if (last != 0) Answer(hwnd, last);
            return 0;
        }
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ce::controls

extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<int> buttons;
    switch (type & 0x0F) {
        case MB_OK:
            buttons = {IDOK};
            break;
        case MB_YESNO:
            buttons = {IDYES, IDNO};
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    ce::RegisterControlClasses();
    QueryMessage();
    AnswerMessage();
    const ce::DeviceProfile& profile = ce::Profile();
    int scale = ce::ScreenScale();
    int width = profile.screenWidth - 20 * scale;
    int height = std::min(profile.screenHeight - 60 * scale, 140 * scale);
    std::u16string captionText = caption != nullptr ? caption : u"Error";
    DWORD exStyle = WS_EX_TOPMOST;
    Box record;
    record.owner = owner;
    record.caption = captionText;
    record.text = text != nullptr ? text : u"";
    record.type = type;
    record.buttons = buttons;
    t_creating = &record;
    t_created = nullptr;
    HWND box = CreateWindowExW(
        exStyle, CE_MESSAGEBOX_CLASS, captionText.c_str(), WS_POPUP | WS_BORDER, 10 * scale,
        (profile.screenHeight - height) / 2, width, height, nullptr, nullptr, nullptr, nullptr);
    t_creating = nullptr;
    {
        std::lock_guard lock(g_lock);
        if (box != nullptr) {
            AdoptBox(box, record);
        } else if (t_created != nullptr && g_boxes.erase(t_created) != 0) {
            --g_depth;  // a window that took its record and was gone before creation ended
        }
    }
    if (box == nullptr) return 0;
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(box);

    int answer = 0;
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        {
            std::lock_guard lock(g_lock);
            auto it = g_boxes.find(box);
            answer = it != g_boxes.end() ? it->second.answer : buttons.back();
        }
        if (answer != 0) break;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT ends the box as its last button and is posted again for the outer loop.
            quit = got == 0;
            quitCode = static_cast<int>(msg.wParam);
            answer = buttons.back();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    {
        std::lock_guard lock(g_lock);
        g_boxes.erase(box);
        --g_depth;
    }
    DestroyWindow(box);
    if (owner != nullptr && IsWindow(owner)) SetForegroundWindow(owner);
    if (quit) PostQuitMessage(quitCode);
    return answer;
}

namespace ce {

bool FindOpenMessageBox(MessageBoxInfo& info) {
    std::lock_guard lock(g_lock);
    const std::pair<const HWND, Box>* innermost = nullptr;
    for (const auto& entry : g_boxes) {
        if (entry.second.answer == 0 &&
            (innermost == nullptr || entry.second.depth > innermost->second.depth))
            innermost = &entry;
    }
    if (innermost == nullptr) return false;
    const Box& box = innermost->second;
    info.box = innermost->first;
    info.owner = box.owner;
    info.caption = box.caption;
    info.text = box.text;
    info.type = box.type;
    info.buttons[0] = box.buttons.size() > 0 ? box.buttons[0] : 0;
    info.buttons[1] = box.buttons.size() > 1 ? box.buttons[1] : 0;
    return true;
}

bool AnswerMessageBox(HWND box, int answer) {
    UINT message = AnswerMessage();
    if (message == 0) return false;
    return SendMessageW(box, message, static_cast<WPARAM>(answer), 0) == 1;
}

}  // namespace ce
