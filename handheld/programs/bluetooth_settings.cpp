// RunBluetoothSettings: the rows are read from the device's stack when the page opens, after
// every tap and once a second (devices come into range and go); the page has one window, so
// its rows live in static storage.
#include "bluetooth_settings.h"

#include "bluetooth_device_rows.h"
#include "program_window.h"

#include <ce/gdi.h>
#include <ce/handheld.h>
#include <ce/window.h>

namespace handheld::programs {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;

std::vector<DeviceRow> g_rows;
HWND g_body = nullptr;

int RowHeight() {
    return 26 * ce::ScreenScale();
}

int Margin() {
    return 4 * ce::ScreenScale();
}

// Reads the devices from the stack into the rows and returns the page's text for them.
std::u16string ReadRows() {
    std::vector<ce::BluetoothDeviceSeen> devices;
    if (!ce::ListBluetoothDevices(devices)) devices.clear();
    g_rows = DeviceRows(devices);
    return PageText(g_rows);
}

// Reads the devices again; the body shows the new rows when they differ.
void Refresh() {
    std::u16string text = ReadRows();
    WCHAR shown[4096];
    GetWindowTextW(g_body, shown, 4096);
    if (text == shown) return;
    SetWindowTextW(g_body, text.c_str());
    InvalidateRect(g_body, nullptr, TRUE);
}

void PaintRows(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::u16string empty = PageText({});
        const int rows = g_rows.empty() ? 1 : static_cast<int>(g_rows.size());
        for (int i = 0; i < rows; ++i) {
            const std::u16string& text = g_rows.empty() ? empty : g_rows[i].text;
            RECT row{Margin(), Margin() + i * RowHeight(), client.right - Margin(),
                     Margin() + (i + 1) * RowHeight()};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &row,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &paint);
}

// A tap on a row pairs its device, or unpairs a paired one.
void Tap(int y) {
    if (y < Margin()) return;
    size_t index = static_cast<size_t>((y - Margin()) / RowHeight());
    if (index >= g_rows.size()) return;
    ce::PairBluetoothDevice(g_rows[index].address, !g_rows[index].paired);
    Refresh();
}

LRESULT CALLBACK RowsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintRows(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
            Tap(static_cast<short>(HIWORD(lParam)));
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            RECT client{};
            GetClientRect(hwnd, &client);
            // The body is made with its text, so that it never shows an empty page.
            const std::u16string text = ReadRows();
            g_body = CreateWindowExW(0, kProgramTextClass, text.c_str(), WS_CHILD | WS_VISIBLE, 0,
                                     HeadingHeight(), client.right, client.bottom - HeadingHeight(),
                                     hwnd, nullptr, nullptr, nullptr);
            if (g_body == nullptr) return -1;
            SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRefreshTimer) Refresh();
            return 0;
        case WM_PAINT:
            PaintHeading(hwnd, u"Bluetooth");
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, kRefreshTimer);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int RunBluetoothSettings(HINSTANCE instance) {
    WNDCLASSW page{};
    page.lpfnWndProc = PageProc;
    page.hInstance = instance;
    page.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    page.lpszClassName = kBluetoothSettingsClass;
    WNDCLASSW rows = page;
    rows.lpfnWndProc = RowsProc;
    rows.lpszClassName = kProgramTextClass;
    if (RegisterClassW(&page) == 0 || RegisterClassW(&rows) == 0) return 1;
    HWND hwnd = CreateWindowExW(0, kBluetoothSettingsClass, u"Bluetooth", WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                instance, nullptr);
    if (hwnd == nullptr) return 1;
    return RunMessageLoop(hwnd);
}

}  // namespace handheld::programs
