// Messages whose parameters point at data, sent from this process to a device program
// (probe.exe text): text set and read back, cut to the buffer, its length, and WM_COPYDATA in
// both directions travel as copies; a message whose pointers the platform does not copy never
// reaches the program, which lives on.
#include "tests/support/in_process_device.h"

#include <ce/controls.h>
#include <ce/process.h>
#include <ce/threads.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kPatience = 20000;

// What this process's window got with WM_COPYDATA.
struct Received {
    HWND from = nullptr;
    ULONG_PTR dwData = 0;
    std::vector<unsigned char> bytes;
    bool nullWithoutBytes = false;  // lpData NULL exactly when cbData is 0
    int count = 0;
};
Received g_received;

LRESULT CALLBACK EchoReceiver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COPYDATA) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const unsigned char*>(copy->lpData);
    g_received.from = reinterpret_cast<HWND>(wParam);
    g_received.dwData = copy->dwData;
    g_received.bytes.assign(bytes, bytes + copy->cbData);
    g_received.nullWithoutBytes = (copy->cbData == 0) == (copy->lpData == nullptr);
    ++g_received.count;
    return 0;
}

class MessageData : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        fs::copy_file(KERNEL_PROBE, device_.HostPath("Windows/probe.exe"));
        PROCESS_INFORMATION pi{};
        std::u16string arguments = u"text";
        ASSERT_TRUE(CreateProcessW(u"\\Windows\\probe.exe", arguments.data(), nullptr, nullptr,
                                   FALSE, 0, nullptr, nullptr, nullptr, &pi));
        process_ = pi.hProcess;
        // The tree view is made last: once it is there, so is the text window.
        while ((tree_ = FindWindowW(WC_TREEVIEW, u"probe.Tree")) == nullptr) {
            ASSERT_EQ(WaitForSingleObject(process_, 1), static_cast<DWORD>(WAIT_TIMEOUT))
                << "the probe ended before it made its windows";
        }
        probe_ = FindWindowW(u"probe.Text", nullptr);
        ASSERT_NE(probe_, nullptr);
    }
    void TearDown() override {
        if (process_ == nullptr) return;
        // The probe lived through the test: it ends only when asked, and with 0.
        EXPECT_TRUE(PostMessageW(probe_, WM_CLOSE, 0, 0));
        EXPECT_EQ(WaitForSingleObject(process_, kPatience), WAIT_OBJECT_0);
        DWORD code = 0xDEADBEEF;
        EXPECT_TRUE(GetExitCodeProcess(process_, &code));
        EXPECT_EQ(code, 0u);
        CloseHandle(process_);
    }
    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) {
        return SendMessageW(probe_, msg, wParam, lParam);
    }

    handheld::InProcessDevice device_;
    HANDLE process_ = nullptr;
    HWND probe_ = nullptr;
    HWND tree_ = nullptr;
};

TEST_F(MessageData, TextIsSetReadBackAndCutToTheBuffer) {
    const std::u16string longest(1999, u'w');  // the most a WM_GETTEXT buffer brings back
    struct Case {
        std::u16string text;
        int buffer;  // WM_GETTEXT's wParam
        std::u16string expected;
    };
    const Case cases[] = {
        {u"Sonvane", 64, u"Sonvane"},
        {u"Sonvane", 8, u"Sonvane"},  // exactly room for the text and its terminator
        {u"Sonvane", 4, u"Son"},      // cut at wParam - 1, then terminated
        {u"Sonvane", 1, u""},
        {u"", 16, u""},
        {u"a\u00e9\u20ac\U0001F600z", 16, u"a\u00e9\u20ac\U0001F600z"},  // UTF-16 kept whole
        {longest, 4000, longest},
    };
    constexpr WCHAR kUntouched = 0xFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(ce::ToUtf8(c.text.substr(0, 16)) + ", buffer " + std::to_string(c.buffer));
        EXPECT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str())), TRUE);
        EXPECT_EQ(Send(WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(c.text.size()));
        std::vector<WCHAR> buffer(c.buffer + 8, kUntouched);
        EXPECT_EQ(Send(WM_GETTEXT, c.buffer, reinterpret_cast<LPARAM>(buffer.data())),
                  static_cast<LRESULT>(c.expected.size()));
        EXPECT_EQ(std::u16string(buffer.data()), c.expected);
        // Nothing written past wParam characters.
        for (size_t i = c.buffer; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << i;
    }
    // No buffer, or one of no characters: nothing is asked, nothing written.
    WCHAR one = kUntouched;
    EXPECT_EQ(Send(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&one)), 0);
    EXPECT_EQ(one, kUntouched);
    EXPECT_EQ(Send(WM_GETTEXT, 16, 0), 0);
}

TEST_F(MessageData, CopiedDataArrivesWholeAndTheProbeSendsItBack) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EchoReceiver;
    wc.lpszClassName = u"test.Echo";
    RegisterClassW(&wc);
    HWND mine =
        CreateWindowExW(0, u"test.Echo", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    std::vector<unsigned char> most(4000);
    for (size_t i = 0; i < most.size(); ++i) most[i] = static_cast<unsigned char>(i * 7);
    unsigned char somewhere = 1;
    struct Case {
        const char* name;
        ULONG_PTR dwData;
        std::vector<unsigned char> bytes;
        bool nullPointer;  // lpData NULL (else the bytes, or a byte that cbData 0 leaves out)
    };
    const Case cases[] = {
        {"bytes with zeros", 7, {1, 0, 2, 0, 0, 255}, false},
        {"no bytes at an address", 0x12345678, {}, false},
        {"no bytes, no address", 0, {}, true},
        {"the most that travels", ~ULONG_PTR{0}, most, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_received = Received{};
        COPYDATASTRUCT copy{c.dwData, static_cast<DWORD>(c.bytes.size()),
                            c.nullPointer     ? nullptr
                            : c.bytes.empty() ? static_cast<PVOID>(&somewhere)
                                              : const_cast<unsigned char*>(c.bytes.data())};
        // The probe answers with the count of bytes it got, after sending them back to us.
        EXPECT_EQ(SendMessageW(probe_, WM_COPYDATA, reinterpret_cast<WPARAM>(mine),
                               reinterpret_cast<LPARAM>(&copy)),
                  static_cast<LRESULT>(c.bytes.size()));
        EXPECT_EQ(g_received.count, 1);
        EXPECT_EQ(g_received.from, probe_);
        EXPECT_EQ(g_received.dwData, c.dwData);
        EXPECT_EQ(g_received.bytes, c.bytes);
        EXPECT_TRUE(g_received.nullWithoutBytes);
    }
    DestroyWindow(mine);
}

TEST_F(MessageData, MoreThanTravelsIsRefusedAndChangesNothing) {
    EXPECT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kept")), TRUE);
    const std::u16string tooLong(2001, u'x');
    SetLastError(0);
    EXPECT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tooLong.c_str())), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Send(WM_GETTEXTLENGTH, 0, 0), 4);

    std::vector<unsigned char> tooMany(4001);
    COPYDATASTRUCT copy{1, static_cast<DWORD>(tooMany.size()), tooMany.data()};
    COPYDATASTRUCT lost{1, 4, nullptr};  // bytes promised at no address
    for (LPARAM bad :
         {reinterpret_cast<LPARAM>(&copy), reinterpret_cast<LPARAM>(&lost), LPARAM{0}}) {
        SetLastError(0);
        EXPECT_EQ(Send(WM_COPYDATA, 0, bad), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(MessageData, PointersOfThisProcessNeverReachTheProbe) {
    NMHDR header{probe_, 1, 42};
    DWORD start = 0, end = 0;
    struct Case {
        const char* name;
        bool toTree;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool delivered;
    };
    const Case cases[] = {
        {"WM_NOTIFY with a header here", false, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header),
         false},
        {"WM_NOTIFY with an address nowhere", false, WM_NOTIFY, 0, 0x10, false},
        {"EM_GETSEL with two places here", false, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
         reinterpret_cast<LPARAM>(&end), false},
        {"WM_SETTINGCHANGE naming a section", false, WM_SETTINGCHANGE, 0,
         reinterpret_cast<LPARAM>(u"intl"), false},
        {"the tree view's TVM_GETITEMRECT", true, TVM_GETITEMRECT, 0, 0x10, false},
        // A null pointer points at nothing: the Today screen's broadcast arrives.
        {"WM_SETTINGCHANGE without a section", false, WM_SETTINGCHANGE, 0xF2, 0, true},
        // From WM_USER on a number means what the window's class says: it passes as it is.
        {"TVM_GETITEMRECT's number to another class", false, TVM_GETITEMRECT, 0, 0x10, true},
    };
    int delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(SendMessageW(c.toTree ? tree_ : probe_, c.msg, c.wParam, c.lParam), 0);
        EXPECT_EQ(GetLastError(), c.delivered ? 0u : static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        if (c.delivered && c.msg < WM_USER) ++delivered;
    }
    // Posts are never waited for: the ones that point here are refused at once.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(probe_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"posted")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    EXPECT_FALSE(PostMessageW(probe_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(Send(WM_GETTEXTLENGTH, 0, 0), 0);
    // Of the messages the probe follows pointers of, only the one without a pointer came.
    EXPECT_EQ(Send(WM_APP, 0, 0), delivered);
    EXPECT_EQ(WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
