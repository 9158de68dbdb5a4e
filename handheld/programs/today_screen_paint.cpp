// The Today screen's painting: its background picture (a gradient made for the size of the
// screen, from white at the top to a light blue at the bottom), the date row, and the parts of
// the background that the items draw under themselves (TODAYM_DRAWWATERMARK).
#include "today_screen_state.h"

#include <ce/gdi.h>
#include <ce/system.h>
#include <ce/window.h>

#include <algorithm>
#include <string>

namespace handheld::programs {
namespace {

constexpr COLORREF kBackgroundTop = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBackgroundBottom = RGB(0xC0, 0xD8, 0xF0);
constexpr COLORREF kDateColor = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kSelectedDateColor = RGB(0xFF, 0xFF, 0xFF);

constexpr const char16_t* kDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kMonths[] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};

TRIVERTEX Vertex(int x, int y, COLORREF color) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(color) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(color) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(color) << 8);
    return v;
}

void CopyBackground(HDC dc, const RECT& to, int fromX, int fromY) {
    const TodayScreenState& screen = TodayScreen();
    if (screen.background == nullptr) return;
    BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, screen.background, fromX,
           fromY, SRCCOPY);
}

void PaintDateRow(HDC dc, const RECT& client) {
    TodayScreenState& screen = TodayScreen();
    RECT row{0, 0, client.right, DateRowHeight()};
    const bool selected = screen.selected == 0;
    if (selected) {
        HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &row, highlight);
        DeleteObject(highlight);
    } else {
        CopyBackground(dc, row, 0, 0);
    }
    screen.date = DateText();
    const int scale = ce::ScreenScale();
    LOGFONTW face{};
    face.lfHeight = -12 * scale;
    face.lfWeight = FW_BOLD;
    std::char_traits<char16_t>::copy(face.lfFaceName, u"Tahoma", 7);
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? kSelectedDateColor : kDateColor);
    RECT text = row;
    text.left += 4 * scale;
    DrawTextW(dc, screen.date.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
    DeleteObject(font);
}

}  // namespace

std::u16string DateText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::u16string day = now.wDayOfWeek < 7 ? kDays[now.wDayOfWeek] : u"";
    const std::u16string month =
        now.wMonth >= 1 && now.wMonth <= 12 ? kMonths[now.wMonth - 1] : u"";
    std::u16string text = day + u", " + month + u" ";
    for (char c : std::to_string(now.wDay) + ", " + std::to_string(now.wYear)) text += c;
    return text;
}

void MakeBackground(int width, int height) {
    FreeBackground();
    if (width <= 0 || height <= 0) return;
    TodayScreenState& screen = TodayScreen();
    HDC display = GetDC(nullptr);
    screen.background = CreateCompatibleDC(display);
    screen.backgroundBitmap = CreateCompatibleBitmap(display, width, height);
    ReleaseDC(nullptr, display);
    screen.backgroundPrevious = SelectObject(screen.background, screen.backgroundBitmap);
    TRIVERTEX corners[2] = {Vertex(0, 0, kBackgroundTop), Vertex(width, height, kBackgroundBottom)};
    GRADIENT_RECT rect{0, 1};
    GradientFill(screen.background, corners, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

void FreeBackground() {
    TodayScreenState& screen = TodayScreen();
    if (screen.background == nullptr) return;
    SelectObject(screen.background, screen.backgroundPrevious);
    DeleteObject(screen.backgroundBitmap);
    DeleteDC(screen.background);
    screen.background = nullptr;
    screen.backgroundBitmap = nullptr;
}

// The screen paints only its own parts: the date row and the space below the last item. The
// items paint themselves, over the background they ask for.
void PaintScreen(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        PaintDateRow(dc, client);
        int below = DateRowHeight();
        for (const auto& item : TodayScreen().items)
            below = std::max(below, item->top + static_cast<int>(item->record.cyp));
        if (below < client.bottom) {
            RECT rest{0, below, client.right, client.bottom};
            CopyBackground(dc, rest, 0, below);
        }
    }
    EndPaint(window, &paint);
}

void DrawBackgroundUnder(HWND itemWindow, HDC dc, const RECT& rect) {
    // rect is in the item's client coordinates; the picture is in the screen's, where the item
    // lies at the left edge, at the top the layout gave it.
    const int row = RowOfItemWindow(itemWindow);
    if (row <= 0) return;
    const int top = TodayScreen().items[static_cast<size_t>(row - 1)]->top;
    CopyBackground(dc, rect, rect.left, top + rect.top);
}

}  // namespace handheld::programs
