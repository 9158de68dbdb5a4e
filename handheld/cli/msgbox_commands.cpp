// The message box subcommands: msgbox (the open box as JSON, or null), msgbox answer
// ok|yes|no, and wait msgbox [--timeout MS] (5 seconds unless given).
//
// A box is a top-level window of the class "ce.MessageBox" whose title is its caption. Its
// program answers the registered message "ce.MessageBox.Query" (wParam 0: owner, 1: MB_ flags,
// 2: text length, 3: the character at index lParam; -1 when the window is no open box) and
// takes its answer through "ce.MessageBox.Answer" (wParam IDOK, IDYES or IDNO; 1 when taken).
// Both reach it as sent messages through the device server.
#include "automation/automation_client.h"
#include "command.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace handheld {
namespace {

constexpr int kDefaultWaitMs = 5000;
constexpr int kPollMs = 20;
// Longer texts are read up to here; no box of the device shows more.
constexpr int64_t kMaxTextLength = 8192;

enum QueryField : int64_t { kQueryOwner = 0, kQueryFlags = 1, kQueryLength = 2, kQueryChar = 3 };

struct OpenBox {
    uint32_t hwnd = 0;
    std::u16string caption;
    std::u16string text;
    uint32_t type = 0;
    uint32_t owner = 0;
};

struct ButtonName {
    const char* name;
    int id;
};
constexpr ButtonName kButtonNames[] = {
    {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};

const char* NameOf(int id) {
    for (const ButtonName& b : kButtonNames) {
        if (b.id == id) return b.name;
    }
    return "?";
}

// The buttons of a box opened with these MB_ flags, left to right.
std::vector<int> ButtonsOf(uint32_t type) {
    switch (type & 0x0F) {
        case MB_OK:
            return {IDOK};
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        default:
            return {};
    }
}

const char* IconOf(uint32_t type) {
    switch (type & 0xF0) {
        case MB_ICONHAND:
            return "error";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONEXCLAMATION:
            return "warning";
        case MB_ICONINFORMATION:
            return "information";
        default:
            return "none";
    }
}

std::string BoxJson(const OpenBox& box) {
    std::string buttons;
    for (int id : ButtonsOf(box.type)) {
        if (!buttons.empty()) buttons += ",";
        buttons += JsonString(NameOf(id));
    }
    return "{\"caption\":" + JsonString(ce::ToUtf8(box.caption)) +
           ",\"text\":" + JsonString(ce::ToUtf8(box.text)) + ",\"buttons\":[" + buttons +
           "],\"icon\":" + JsonString(IconOf(box.type)) +
           ",\"owner\":" + std::to_string(box.owner) + "}";
}

// Talks to the boxes of a device through one automation connection.
class BoxClient {
  public:
    // Connects and learns the two message numbers; otherwise fails the command (exitCode).
    bool Open(int& exitCode) {
        if (!ConnectToDevice(client_, exitCode)) return false;
        if (!Register(u"ce.MessageBox.Query", query_) ||
            !Register(u"ce.MessageBox.Answer", answer_)) {
            exitCode = Fail("the device server did not register the message box messages");
            return false;
        }
        return true;
    }

    bool connected() const { return client_.connected(); }

    // The frontmost open box; false when none is open (or the server went away).
    bool Find(OpenBox& found) {
        for (const WindowSummary& w : client_.Windows()) {
            if (w.parent != 0 || !ce::EqualsIgnoreCase(w.className, CE_MESSAGEBOX_CLASS)) {
                continue;
            }
            if (Read(w, found)) return true;
        }
        return false;
    }

    // Whether the box took the answer.
    bool Answer(uint32_t hwnd, int id) {
        int64_t taken = 0;
        return Send(hwnd, answer_, id, 0, taken) && taken == 1;
    }

    bool Exists(uint32_t hwnd) {
        for (const WindowSummary& w : client_.Windows()) {
            if (w.hwnd == hwnd) return true;
        }
        return false;
    }

  private:
    bool Register(const char16_t* name, uint32_t& number) {
        number = client_.RegisterMessage(name);
        return number >= 0xC000 && number <= 0xFFFF;
    }

    bool Send(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam, int64_t& value) {
        proto::Result result{};
        if (!client_.SendMessage(hwnd, msg, wParam, lParam, result) || result.error != 0) {
            return false;
        }
        value = result.value;
        return true;
    }

    // A box answers -1 while it is not (or no longer) open; its window may already exist.
    bool Query(uint32_t hwnd, int64_t field, int64_t index, int64_t& value) {
        return Send(hwnd, query_, field, index, value) && value != -1;
    }

    bool Read(const WindowSummary& w, OpenBox& box) {
        int64_t type = 0, owner = 0, length = 0;
        if (!Query(w.hwnd, kQueryFlags, 0, type) || !Query(w.hwnd, kQueryOwner, 0, owner) ||
            !Query(w.hwnd, kQueryLength, 0, length) || length < 0) {
            return false;
        }
        box.hwnd = w.hwnd;
        box.caption = w.title;
        box.type = static_cast<uint32_t>(type);
        box.owner = static_cast<uint32_t>(owner);
        box.text.clear();
        for (int64_t i = 0; i < length && i < kMaxTextLength; ++i) {
            int64_t unit = 0;
            if (!Query(w.hwnd, kQueryChar, i, unit) || unit < 0 || unit > 0xFFFF) return false;
            box.text += static_cast<char16_t>(unit);
        }
        return true;
    }

    AutomationClient client_;
    uint32_t query_ = 0;
    uint32_t answer_ = 0;
};

int MsgBox(CommandArgs& args) {
    if (!args.words.empty()) {
        return Fail("msgbox takes no arguments (to answer: msgbox answer ok|yes|no)");
    }
    BoxClient boxes;
    int code = 0;
    if (!boxes.Open(code)) return code;
    OpenBox box;
    if (!boxes.Find(box)) {
        if (!boxes.connected()) return Fail("the device server did not answer");
        std::printf("null\n");
        return 0;
    }
    std::printf("%s\n", BoxJson(box).c_str());
    return 0;
}

int MsgBoxAnswer(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("msgbox answer needs ok, yes or no");
    const std::string& word = args.words[0];
    int id = 0;
    for (const ButtonName& b : kButtonNames) {
        if (word == b.name && b.id != IDCANCEL) id = b.id;
    }
    if (id == 0) return Fail("msgbox answer needs ok, yes or no, not '" + word + "'");
    BoxClient boxes;
    int code = 0;
    if (!boxes.Open(code)) return code;
    OpenBox box;
    if (!boxes.Find(box)) return Fail("no message box is open");
    std::vector<int> buttons = ButtonsOf(box.type);
    if (std::find(buttons.begin(), buttons.end(), id) == buttons.end()) {
        return Fail("the message box \"" + ce::ToUtf8(box.caption) + "\" has no " + word +
                    " button");
    }
    if (!boxes.Answer(box.hwnd, id)) return Fail("the message box did not take the answer");
    // The box closes once its program's loop sees the answer; the command returns after that,
    // so that whatever runs next sees the box gone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultWaitMs);
    while (boxes.Exists(box.hwnd) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    std::printf("{\"answered\":%s}\n", JsonString(word).c_str());
    return 0;
}

int WaitMsgBox(CommandArgs& args) {
    int timeout = 0;
    std::string error;
    if (!TakeTimeout(args, kDefaultWaitMs, 3600000, timeout, error)) return Fail(error);
    if (!args.words.empty()) return Fail("wait msgbox takes only --timeout MS");
    BoxClient boxes;
    int code = 0;
    if (!boxes.Open(code)) return code;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    OpenBox box;
    for (;;) {
        if (boxes.Find(box)) break;
        if (!boxes.connected()) return Fail("the device server did not answer");
        if (std::chrono::steady_clock::now() >= deadline) {
            return Fail("timed out waiting for a message box");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    std::printf("%s\n", BoxJson(box).c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("msgbox", "", MsgBox, "the open message box (caption, text, buttons), or null");
HANDHELD_COMMAND("msgbox answer", "ok|yes|no", MsgBoxAnswer,
                 "press a button of the open message box");
HANDHELD_COMMAND("wait msgbox", "[--timeout MS]", WaitMsgBox, "wait until a message box is open");

}  // namespace handheld
