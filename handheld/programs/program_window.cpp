// RunProgramWindow: the main window paints the heading band, the body child paints the page
// text with word wrapping. A program has one such window, so the page lives in static storage.
#include "program_window.h"

#include <ce/gdi.h>
#include <ce/window.h>

namespace handheld::programs {
namespace {

// Shows one page in a main window with a heading band and a text child below it. RunProgramWindow
// stores the page, registers both window classes, creates the main window and runs the message
// loop. Creating the window sends WM_CREATE, where MainProc adds the body child, and both
// procedures paint from the stored page, so the page must be stored before the window is created.
// The heading functions and the message loop also serve the Bluetooth page, which has its own
// window procedures.
struct ProgramPage {
    std::u16string title;
    std::u16string body;
};

ProgramPage g_page;

void PaintText(HWND hwnd, const std::u16string& text, bool heading) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        int scale = ce::ScreenScale();
        FillRect(dc, &client, GetSysColorBrush(heading ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(heading ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // At scale 2 the text stays 8 pixels from the sides. The heading's area spans the full 48
        // pixels of the band so that DT_VCENTER centres the line in it; the body is inset at the
        // top and bottom too.
        RECT area{4 * scale, heading ? 0 : 4 * scale, client.right - 4 * scale,
                  heading ? HeadingHeight() : client.bottom - 4 * scale};
        UINT format = heading ? DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX
                              : DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
        // The context must not be given back with another font selected into it than the one it
        // came with.
        SelectObject(dc, oldFont);
    }
    // Runs even without a drawing context, because each BeginPaint needs its EndPaint.
    EndPaint(hwnd, &paint);
}

}  // namespace

int HeadingHeight() {
    return 24 * ce::ScreenScale();
}

void PaintHeading(HWND hwnd, const std::u16string& title) {
    PaintText(hwnd, title, true);
}

namespace {

LRESULT CALLBACK BodyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PaintText(hwnd, g_page.body, false);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            RECT client{};
            GetClientRect(hwnd, &client);
            HWND body =
                CreateWindowExW(0, kProgramTextClass, g_page.body.c_str(), WS_CHILD | WS_VISIBLE, 0,
                                HeadingHeight(), client.right, client.bottom - HeadingHeight(),
                                hwnd, nullptr, nullptr, nullptr);
            // Returning -1 from WM_CREATE makes the creation of the main window fail, so
            // RunProgramWindow gets a null handle and returns 1.
            return body != nullptr ? 0 : -1;
        }
        case WM_PAINT:
            PaintHeading(hwnd, g_page.title);
            return 0;
        case WM_CLOSE:
            // This sends WM_DESTROY, whose quit message ends the message loop.
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

bool RegisterClasses(HINSTANCE instance, const char16_t* className) {
    WNDCLASSW main{};
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    main.lpszClassName = className;
    WNDCLASSW body = main;
    body.lpfnWndProc = BodyProc;
    body.lpszClassName = kProgramTextClass;
    return RegisterClassW(&main) != 0 && RegisterClassW(&body) != 0;
}

}  // namespace

int RunProgramWindow(HINSTANCE instance, const char16_t* className, const std::u16string& title,
                     const std::u16string& body) {
    g_page = ProgramPage{title, body};
    if (!RegisterClasses(instance, className)) return 1;
    HWND hwnd =
        CreateWindowExW(0, className, title.c_str(), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    return RunMessageLoop(hwnd);
}

int RunMessageLoop(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the comparison with 0 ends the loop
    // in both cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // After WM_QUIT this is the code given to PostQuitMessage, which becomes the program's exit
    // code.
    return static_cast<int>(msg.wParam);
}

}  // namespace handheld::programs
