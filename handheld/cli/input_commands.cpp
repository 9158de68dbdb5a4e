// Subcommands that drive the device's input: tap, press, move, release, key and type.
#include "automation/automation_client.h"
#include "command.h"

#include <ce/handheld.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace handheld {
namespace {

// Turns the words of the input subcommands into events for the device server. Each command checks
// its arguments, connects with ConnectToDevice, sends its events in order through SendInput and
// prints one line of JSON; the first event that fails ends it with an error. Stylus does this for
// the four pointer commands, while Key asks KeyCode for a virtual key and falls back to a typed
// character. ParseCoordinate reads both the coordinates and the number in a function key's name.
bool ParseCoordinate(const std::string& text, int& value) {
    // Six characters at most keep the value between -99999 and 999999, so neither strtol nor the
    // cast can overflow. Empty text needs its own test, since strtol would give 0 with end on the
    // terminator.
    if (text.empty() || text.size() > 6) return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // Parsing must reach the end of the text: "12a" stops at the a and is refused.
    if (*end != 0) return false;
    value = static_cast<int>(parsed);
    return true;
}

// The stylus at X Y: down and up (tap), or one of them, or a move.
int Stylus(CommandArgs& args, std::initializer_list<proto::InputKind> kinds) {
    int x = 0, y = 0;
    if (args.words.size() != 2 || !ParseCoordinate(args.words[0], x) ||
        !ParseCoordinate(args.words[1], y)) {
        return Fail("expected two screen coordinates X Y");
    }
    // The stylus touches the screen or nothing: a point off it would reach no window.
    const ce::DeviceProfile& screen = ce::Profile();
    // Coordinates count from 0, so on a screen 240 wide x = 239 passes and 240 does not. Negative
    // numbers parse well and are turned away here.
    if (x < 0 || y < 0 || x >= screen.screenWidth || y >= screen.screenHeight) {
        return Fail("the point " + std::to_string(x) + "," + std::to_string(y) +
                    " is outside the screen (0,0 to " + std::to_string(screen.screenWidth - 1) +
                    "," + std::to_string(screen.screenHeight - 1) + ")");
    }
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    // All events of one command carry the same point, in list order, so a tap sends the down
    // before the up.
    for (proto::InputKind kind : kinds) {
        if (!client.SendInput(kind, x, y, 0)) return Fail("the device server did not answer");
    }
    std::printf("{\"x\":%d,\"y\":%d}\n", x, y);
    return 0;
}

int Tap(CommandArgs& args) {
    return Stylus(args, {proto::kStylusDown, proto::kStylusUp});
}
// Leaves the stylus down when the command ends; a drag is press, then move, then release, each a
// command of its own.
int Press(CommandArgs& args) {
    return Stylus(args, {proto::kStylusDown});
}
int Move(CommandArgs& args) {
    return Stylus(args, {proto::kStylusMove});
}
int Release(CommandArgs& args) {
    return Stylus(args, {proto::kStylusUp});
}

// The keys with a name, in the order the help lists them.
struct NamedKey {
    const char* name;
    unsigned vk;
};
// Names must be in lower case here, because KeyCode lowers what the user typed before comparing.
// Two names may share a key, as enter and return do.
constexpr NamedKey kNamedKeys[] = {
    {"left", VK_LEFT},     {"right", VK_RIGHT},   {"up", VK_UP},       {"down", VK_DOWN},
    {"enter", VK_RETURN},  {"return", VK_RETURN}, {"space", VK_SPACE}, {"tab", VK_TAB},
    {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},    {"back", VK_BACK},   {"backspace", VK_BACK},
    {"delete", VK_DELETE}, {"home", VK_HOME},     {"end", VK_END},     {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT},
};

// The virtual key of a key name; 0 when the name is not a key.
unsigned KeyCode(const std::string& name) {
    std::string lower;
    // The cast to unsigned char matters for bytes above 127, which may be negative as char and are
    // then undefined input for tolower.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedKey& key : kNamedKeys) {
        if (lower == key.name) return key.vk;
    }
    // "F5" gives n = 5 and so VK_F1 + 4; "f25" fails the range and ends as 0. A lone "f" is too
    // short for this branch and becomes the letter key below.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        int n = 0;
        if (ParseCoordinate(lower.substr(1), n) && n >= 1 && n <= 24) return VK_F1 + n - 1;
    }
    // The virtual keys of letters and digits equal the ASCII codes of the capitals and digits, so
    // "a" and "A" both give 65.
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
    }
    return 0;
}

std::string KeyNames() {
    std::string names;
    for (const NamedKey& key : kNamedKeys)
        names += std::string(names.empty() ? "" : " ") + key.name;
    return "NAME is one of (letters compare without case):\n  " + names +
           "\n  F1 to F24: F1 and F2 are the left and right soft keys, the others hardware "
           "buttons\n  a to z, 0 to 9: the letter and digit keys\n"
           "Any other single character (* # ...) arrives typed, as `handheld type` sends it.\n";
}

int Key(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("key needs one key name (left, enter, F1, a, 7, ...)");
    const std::string& name = args.words[0];
    unsigned vk = KeyCode(name);
    std::u16string character = ce::FromUtf8(name);
    // The length is counted in UTF-16 units: an accented letter of two UTF-8 bytes can still be
    // one unit and is sent typed, while a character that needs a surrogate pair is refused.
    if (vk == 0 && character.size() != 1) return Fail("unknown key '" + name + "'");
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    // The key up is sent only after the key down succeeded.
    bool ok = vk != 0 ? client.SendInput(proto::kKeyDown, 0, 0, vk) &&
                            client.SendInput(proto::kKeyUp, 0, 0, vk)
                      // A single character without a key of its own ("*", "#") arrives typed.
                      : client.SendInput(proto::kChar, 0, 0, character[0]);
    if (!ok) return Fail("the device server did not answer");
    std::printf("{\"key\":%s}\n", JsonString(name).c_str());
    return 0;
}

int Type(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("type needs one text argument");
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    // Goes out one UTF-16 unit at a time, so a surrogate pair makes two events. On a failure the
    // units before it have already been sent; an empty text sends nothing and succeeds.
    for (char16_t c : ce::FromUtf8(args.words[0])) {
        if (!client.SendInput(proto::kChar, 0, 0, c))
            return Fail("the device server did not answer");
    }
    std::printf("{\"typed\":%s}\n", JsonString(args.words[0]).c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("tap", "X Y", Tap, "touch the screen at X Y and lift the stylus");
HANDHELD_COMMAND("press", "X Y", Press, "put the stylus down at X Y");
HANDHELD_COMMAND("move", "X Y", Move, "move the stylus, held down, to X Y");
HANDHELD_COMMAND("release", "X Y", Release, "lift the stylus at X Y");
// KeyNames is handed over as a function, which PrintHelp calls when it prints the help of this
// command.
HANDHELD_COMMAND("key", "NAME", Key, "press and release a key (handheld help key names them)",
                 KeyNames);
HANDHELD_COMMAND("type", "TEXT", Type, "type a text into the window that has the focus");

}  // namespace handheld
