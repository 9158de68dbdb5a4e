// Message boxes: answered from another thread through the registered automation messages, while
// the caller's windows keep handling messages sent to them.
#include "controls_fixture.h"

#include <thread>

namespace controlstest {
namespace {

TEST_F(ControlTest, BoxAnsweredThroughAutomationReturnsTheAnswerAndKeepsWindowsAlive) {
    LRESULT sentDuringBox = -1;
    LRESULT textLength = -1;
    LRESULT owner = 0;
    bool answered = false;
    std::thread helper([&] {
        HWND box = nullptr;
        for (int i = 0; i < 20000 && box == nullptr; ++i) {
            box = FindWindowW(CE_MESSAGEBOX_CLASS, u"Confirm");
            if (box == nullptr) std::this_thread::yield();
        }
        if (box == nullptr) return;
        // The caller sits in the box's loop; a message sent to its window is still handled.
        sentDuringBox = SendMessageW(host_, WM_COMMAND, 4711, 0);
        UINT query = RegisterWindowMessageW(u"ce.MessageBox.Query");
        textLength = SendMessageW(box, query, 2, 0);
        owner = SendMessageW(box, query, 0, 0);
        EXPECT_FALSE(ce::AnswerMessageBox(box, IDOK));  // not a button of a Yes/No box
        answered = ce::AnswerMessageBox(box, IDYES);
    });
    int result = MessageBoxW(host_, u"Line one\nLine two", u"Confirm",
                             MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST);
    helper.join();
    EXPECT_EQ(result, IDYES);
    EXPECT_TRUE(answered);
    EXPECT_EQ(sentDuringBox, 0);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{4711}));
    EXPECT_EQ(textLength, 17);
    EXPECT_EQ(owner, static_cast<LRESULT>(reinterpret_cast<uintptr_t>(host_)));
    EXPECT_EQ(FindWindowW(CE_MESSAGEBOX_CLASS, nullptr), nullptr);
}

TEST_F(ControlTest, BoxClosedFromAnotherThreadAnswersItsLastButton) {
    struct Case {
        const char* how;
        bool send;
        UINT type;
        int expected;
    } cases[] = {
        {"posted WM_CLOSE, Yes/No box", false, MB_YESNO, IDNO},
        {"sent WM_CLOSE, Yes/No box", true, MB_YESNO, IDNO},
        {"posted WM_CLOSE, OK box", false, MB_OK, IDOK},
    };
    for (const Case& c : cases) {
        std::thread closer([&] {
            HWND box = nullptr;
            // The box shows once MessageBoxW has set it up; a close before that finds no box.
            for (int i = 0; i < 20000 && (box == nullptr || !IsWindowVisible(box)); ++i) {
                box = FindWindowW(CE_MESSAGEBOX_CLASS, u"Closing");
                std::this_thread::yield();
            }
            ASSERT_NE(box, nullptr) << c.how;
            if (c.send) {
                SendMessageW(box, WM_CLOSE, 0, 0);
            } else {
                EXPECT_TRUE(PostMessageW(box, WM_CLOSE, 0, 0)) << c.how;
            }
        });
        int result = MessageBoxW(host_, u"text", u"Closing", c.type);
        closer.join();
        EXPECT_EQ(result, c.expected) << c.how;
        EXPECT_EQ(FindWindowW(CE_MESSAGEBOX_CLASS, nullptr), nullptr) << c.how;
    }
}

TEST_F(ControlTest, UnsupportedButtonSetIsRefused) {
    EXPECT_EQ(MessageBoxW(host_, u"text", u"Info", 3 /* yes, no, cancel */), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace controlstest
