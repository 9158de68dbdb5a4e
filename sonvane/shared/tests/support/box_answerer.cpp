// The box answerer: a hidden window of the calling thread that posts itself a message again and
// again, so that it runs inside every modal loop the action enters.
#include "box_answerer.h"

#include <ce/controls.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <set>
#include <utility>

namespace sonvanetest {
namespace {

constexpr UINT WM_ANSWER_BOXES = WM_APP + 0x51;
constexpr WCHAR kAnswererClass[] = u"SonvaneTest.BoxAnswerer";

struct Answering {
    bool active = false;
    std::deque<int> yesNo;
    std::vector<BoxSeen> boxes;
    std::set<HWND> answered;
};
thread_local Answering t_answering;

LRESULT CALLBACK AnswererProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_ANSWER_BOXES) return DefWindowProcW(hwnd, msg, wParam, lParam);
    ce::MessageBoxInfo info;
    if (ce::FindOpenMessageBox(info) && t_answering.answered.insert(info.box).second) {
        t_answering.boxes.push_back({info.caption, info.text, info.type});
        int answer = IDOK;
        if ((info.type & 0xF) == MB_YESNO) {
            answer = IDNO;
            if (!t_answering.yesNo.empty()) {
                answer = t_answering.yesNo.front();
                t_answering.yesNo.pop_front();
            }
        }
        ce::AnswerMessageBox(info.box, answer);
    }
    if (t_answering.active) PostMessageW(hwnd, WM_ANSWER_BOXES, 0, 0);
    return 0;
}

}  // namespace

void PrintTo(const BoxSeen& box, std::ostream* out) {
    *out << "{" << ce::ToUtf8(box.caption) << " / " << ce::ToUtf8(box.text) << " / 0x" << std::hex
         << box.type << std::dec << "}";
}

std::vector<BoxSeen> AnswerBoxesDuring(const std::function<void()>& action, std::deque<int> yesNo) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnswererProc;
    wc.lpszClassName = kAnswererClass;
    RegisterClassW(&wc);
    HWND answerer =
        CreateWindowExW(0, kAnswererClass, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    t_answering = Answering{true, std::move(yesNo), {}, {}};
    PostMessageW(answerer, WM_ANSWER_BOXES, 0, 0);
    action();
    t_answering.active = false;
    // Destroying the window drops its last posted message.
    DestroyWindow(answerer);
    return std::exchange(t_answering.boxes, {});
}

}  // namespace sonvanetest
