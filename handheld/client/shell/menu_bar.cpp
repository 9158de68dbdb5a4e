// Soft-key menu bars: SHCreateMenuBar builds a bar from a menu of the program's resource table,
// a window of the class "menu_worker" across the bottom of the screen with one soft key per
// top-level item; a tap on a key, or the handheld's soft-key button under it (VK_F1 for the
// left key, VK_F2 for the right one, which the server sends to the bar shown), posts WM_COMMAND
// with the item's id to the bar's parent.
//
// One bar is shown at a time, chosen by the device server (server/menu_bars.h): the newest bar
// of the foreground window. A bar made for a page hides the bar underneath, which shows again
// when the page's bar goes; another program coming to the front brings its own bar. The bar is
// told it was shown or hidden with WM_SHOWWINDOW.
#include "controls/control_classes.h"
#include "server_link/thread_link.h"
#include "window/window_records.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/handheld.h>
#include <ce/resource.h>
#include <ce/shell.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct SoftKey {
    std::u16string text;
    UINT id;
};

struct Bar {
    HWND parent = nullptr;
    std::vector<SoftKey> keys;
};

std::mutex g_lock;
std::map<HWND, Bar> g_bars;

// The labels: the system font's face and size on a 240-pixel-wide screen.
constexpr int kLabelHeight = 12;
constexpr char16_t kLabelFace[] = u"Tahoma";

bool FindBar(HWND hwnd, Bar& out) {
    std::lock_guard lock(g_lock);
    auto it = g_bars.find(hwnd);
    if (it == g_bars.end()) return false;
    out = it->second;
    return true;
}

// Tells the server whose bar this is, so that it shows with its window.
bool AnnounceBar(HWND bar, HWND owner, bool wanted) {
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    if (link == nullptr) return false;
    auto request = proto::Zeroed<proto::MenuBarOwner>();
    request.bar = ce::window::FromHwnd(bar);
    request.owner = ce::window::FromHwnd(owner);
    request.wanted = wanted ? 1 : 0;
    uint32_t error = 0;
    if (link->RequestValue<proto::MessageId::MenuBarOwner>(request, 0, &error) != 0) return true;
    SetLastError(error != 0 ? error : ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

int KeyAt(HWND hwnd, const Bar& bar, int x) {
    RECT client{};
    GetClientRect(hwnd, &client);
    if (bar.keys.empty() || client.right <= 0 || x < 0 || x >= client.right) return -1;
    return static_cast<int>(static_cast<int64_t>(x) * static_cast<int64_t>(bar.keys.size()) /
                            client.right);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    Bar bar;
    if (dc != nullptr && FindBar(hwnd, bar)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        HBRUSH background = CreateSolidBrush(RGB(0x10, 0x30, 0x80));
        FillRect(dc, &client, background);
        DeleteObject(background);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        // The labels grow with the screen, as the bar itself and the taskbar's title do.
        LOGFONTW label{};
        label.lfHeight = -kLabelHeight * ce::ScreenScale();
        label.lfWeight = FW_NORMAL;
        std::copy(std::begin(kLabelFace), std::end(kLabelFace), label.lfFaceName);
        HFONT font = CreateFontIndirectW(&label);
        HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        int count = static_cast<int>(bar.keys.size());
        for (int i = 0; i < count; ++i) {
            RECT key{client.right * i / count, 0, client.right * (i + 1) / count, client.bottom};
            DrawTextW(dc, bar.keys[static_cast<size_t>(i)].text.c_str(), -1, &key,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, oldFont);
        if (font != nullptr) DeleteObject(font);
    }
    EndPaint(hwnd, &paint);
}

}  // namespace

extern "C" BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (info == nullptr || info->cbSize < CE_SHMENUBARINFO_MIN_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hwndMB = nullptr;
    if (info->hwndParent == nullptr || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::vector<SoftKey> keys;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        if (!(info->dwFlags & SHCMBF_HMENU)) {
            // Tool bar records are not part of the resource tables: only menus make bars.
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        const CE_MENU_RESOURCE* menu = CeFindMenuResource(info->hInstRes, info->nToolBarId);
        if (menu == nullptr) return FALSE;  // ERROR_RESOURCE_NAME_NOT_FOUND is set
        for (UINT i = 0; i < menu->itemCount && menu->items != nullptr; ++i) {
            const CE_MENU_ITEM& item = menu->items[i];
            keys.push_back({item.text != nullptr ? item.text : u"", item.id});
        }
    }
    ce::RegisterControlClasses();
    int height = 26 * ce::ScreenScale();
    const ce::DeviceProfile& profile = ce::Profile();
    // Made hidden: the server shows it once it knows the window it belongs to.
    HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, CE_MENUBAR_CLASS, u"", WS_POPUP, 0,
                               profile.screenHeight - height, profile.screenWidth, height, nullptr,
                               nullptr, info->hInstRes, nullptr);
    if (bar == nullptr) return FALSE;
    {
        std::lock_guard lock(g_lock);
        Bar& record = g_bars[bar];
        record.parent = info->hwndParent;
        record.keys = std::move(keys);
    }
    if (!AnnounceBar(bar, info->hwndParent, !(info->dwFlags & SHCMBF_HIDDEN))) {
        DWORD error = GetLastError();
        DestroyWindow(bar);
        SetLastError(error);
        return FALSE;
    }
    info->hwndMB = bar;
    return TRUE;
}

namespace ce::controls {

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONUP: {
            Bar bar;
            if (!FindBar(hwnd, bar)) return 0;
            int key = KeyAt(hwnd, bar, static_cast<int16_t>(LOWORD(lParam)));
            if (key >= 0)
                PostMessageW(bar.parent, WM_COMMAND,
                             MAKEWPARAM(bar.keys[static_cast<size_t>(key)].id, 0),
                             reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case WM_KEYDOWN:
            return 0;
        case WM_KEYUP: {
            // A soft-key button acts when it is let go, as a tap does.
            Bar bar;
            const size_t key = wParam == VK_F1 ? 0 : wParam == VK_F2 ? 1 : bar.keys.max_size();
            if (!FindBar(hwnd, bar) || key >= bar.keys.size()) return 0;
            PostMessageW(bar.parent, WM_COMMAND, MAKEWPARAM(bar.keys[key].id, 0),
                         reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case WM_DESTROY: {
            std::lock_guard lock(g_lock);
            g_bars.erase(hwnd);
            return 0;
        }
        case WM_SHOWWINDOW:
            if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ce::controls

namespace ce {

bool PressSoftKey(HWND hwnd, int index) {
    Bar bar;
    if (!FindBar(hwnd, bar) || index < 0 || index >= static_cast<int>(bar.keys.size()))
        return false;
    RECT client{};
    GetClientRect(hwnd, &client);
    int count = static_cast<int>(bar.keys.size());
    int x = (client.right * index / count + client.right * (index + 1) / count) / 2;
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, client.bottom / 2));
    return true;
}

std::vector<std::u16string> SoftKeyLabels(HWND hwnd) {
    std::vector<std::u16string> labels;
    Bar bar;
    if (FindBar(hwnd, bar)) {
        for (const SoftKey& key : bar.keys) labels.push_back(key.text);
    }
    return labels;
}

}  // namespace ce
