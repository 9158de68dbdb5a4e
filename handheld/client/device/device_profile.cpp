// The device profile (device.ini): screen size, platform type, OS version, language, the phone
// module and its line devices, system colours, the Bluetooth radio's starting mode and the
// Bluetooth devices around the handheld. Sections and keys this file does not know are skipped so
// that other parts of the handheld can keep their own settings in the same file.
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <charconv>
#include <cstdio>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <sstream>

#include "device/device_internal.h"

namespace ce {
namespace {

// Reads device.ini into a profile and keeps the current profile for the whole process. Each line
// is trimmed and taken as a comment, a section header or key=value; section and key pick a handler
// from a table, which checks the value and stores it in a profile under construction. That profile
// reaches the caller only when the whole text has passed; otherwise the defaults are used and a
// message goes to stderr. Loaded profiles are appended to a list under a lock and the newest is
// handed out by reference, with a fresh read when the device root's generation has changed.
std::string Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Only ASCII letters change, so the bytes of longer UTF-8 characters pass through intact.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

// A whole-string unsigned number, decimal or hexadecimal with 0x, no larger than max.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    std::string_view digits = text;
    int base = 10;
    // The prefix is removed by hand because from_chars does not accept 0x. A bare "0x" is too
    // short for this branch and then fails as a decimal number at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty()) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Each test catches a different fault: ec a missing number or one beyond 64 bits, end any
    // trailing text as in "12a", and max the caller's limit. A minus sign is refused too, since
    // value is unsigned.
    return ec == std::errc() && end == digits.data() + digits.size() && value <= max;
}

// Max has to fit in T, or the cast would cut the number. The field changes only on success: with
// limits 1 and 8192, "0" and "8193" both leave it alone.
template <class T, uint64_t Min, uint64_t Max>
bool StoreNumber(const std::string& value, T& field) {
    uint64_t n = 0;
    if (!ParseNumber(value, Max, n) || n < Min) return false;
    field = static_cast<T>(n);
    return true;
}

// Milliseconds, or "never" (0xFFFFFFFF).
bool StoreDelay(const std::string& value, DWORD& field) {
    if (Lower(value) == "never") {
        field = 0xFFFFFFFF;
        return true;
    }
    uint64_t n = 0;
    // The limit is one below the value that stands for "never", so only the word can produce that
    // value, not the number 4294967295.
    if (!ParseNumber(value, 0xFFFFFFFE, n)) return false;
    field = static_cast<DWORD>(n);
    return true;
}

// The limit counts UTF-16 units, so a character stored as a surrogate pair takes two. Empty text
// is accepted; a caller that needs a name must check for itself.
bool StoreText(const std::string& value, size_t maxUnits, std::u16string& field) {
    std::u16string text;
    if (!TryFromUtf8(value, text) || text.size() > maxUnits) return false;
    field = text;
    return true;
}

// A list of names joined by commas, each with its bit ("voice,data"); false for an unknown one.
bool StoreBits(std::string_view list, std::initializer_list<std::pair<const char*, DWORD>> names,
               DWORD& field) {
    // Collecting from zero makes the list replace the field's default instead of adding to it. For
    // media, "voice,data" gives 0x04 | 0x10 = 0x14.
    DWORD bits = 0;
    size_t start = 0;
    // With <= an empty item at the end is still looked at, so "voice," and an empty list are both
    // refused.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string name = Lower(Trim(list.substr(start, comma - start)));
        bool known = false;
        for (const auto& [text, bit] : names) {
            if (name == text) {
                bits |= bit;
                known = true;
            }
        }
        if (!known) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    field = bits;
    return true;
}

// "NAME; media=voice,data; bearer=voice; rate=9600": a line device of the phone module.
bool AddLineDevice(const std::string& value, DeviceProfile& profile) {
    // Starts from the defaults, which remain for any of media, bearer and rate that the value does
    // not mention.
    LineDeviceProfile line;
    std::string_view rest = value;
    size_t semicolon = rest.find(';');
    if (!StoreText(Trim(rest.substr(0, semicolon)), 64, line.name) || line.name.empty()) {
        return false;
    }
    while (semicolon != std::string_view::npos) {
        // The position of the semicolon is relative to rest, so it must be searched for again
        // after each cut. A semicolon at the very end leaves an empty item without '=', and the
        // line is refused.
        rest.remove_prefix(semicolon + 1);
        semicolon = rest.find(';');
        // This has to be a string that lives through the whole turn of the loop, because setting
        // is a view into it.
        std::string item = Trim(rest.substr(0, semicolon));
        size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        std::string key = Lower(Trim(std::string_view(item).substr(0, eq)));
        std::string_view setting = std::string_view(item).substr(eq + 1);
        bool ok = false;
        if (key == "media") {
            ok = StoreBits(setting, {{"voice", 0x04}, {"data", 0x10}, {"fax", 0x20}},
                           line.mediaModes);
        } else if (key == "bearer") {
            ok = StoreBits(setting, {{"voice", 0x01}, {"speech", 0x02}, {"data", 0x08}},
                           line.bearerModes);
        } else if (key == "rate") {
            ok = StoreNumber<DWORD, 0, 0xFFFFFFFF>(Trim(setting), line.maxRate);
        }
        if (!ok) return false;
    }
    profile.phoneModule.lines.push_back(line);
    return true;
}

// "ADDRESS NAME [class=N] ...": a Bluetooth device around the handheld, each address once.
bool AddBluetoothDevice(const std::string& value, DeviceProfile& profile, std::string& why) {
    BluetoothDeviceEntry device;
    if (!ParseBluetoothDeviceLine(value, device, why)) return false;
    // Checked before the push, so the list cannot grow past the limit.
    if (profile.bluetoothDevices.size() == kMaxBluetoothDevices) {
        why = "more than " + std::to_string(kMaxBluetoothDevices) + " devices";
        return false;
    }
    for (const BluetoothDeviceEntry& other : profile.bluetoothDevices) {
        if (other.address == device.address) {
            why = "the address is listed twice";
            return false;
        }
    }
    profile.bluetoothDevices.push_back(std::move(device));
    return true;
}

// A row sets exactly one of the two functions. ParseProfile calls applyWithReason without a test
// when apply is null, so a row with neither would call through a null pointer.
struct KeyHandler {
    const char* section;
    const char* key;
    // Stores the value in the profile; false when it is malformed.
    bool (*apply)(const std::string& value, DeviceProfile& profile);
    // Instead of apply, for values that can be wrong in several ways: says why.
    bool (*applyWithReason)(const std::string& value, DeviceProfile& profile,
                            std::string& why) = nullptr;
};

// Sections and keys must be written in lower case here, because ParseProfile lowers what it reads
// before comparing. The lambdas capture nothing, which is what lets them convert to plain function
// pointers.
const KeyHandler kKeys[] = {
    {"screen", "width",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<int, 1, 8192>(v, p.screenWidth);
     }},
    {"screen", "height",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<int, 1, 8192>(v, p.screenHeight);
     }},
    {"system", "platform",
     [](const std::string& v, DeviceProfile& p) {
         std::u16string text;
         // The limit is on the UTF-8 bytes of the value, unlike StoreText, which counts units
         // after the conversion.
         if (v.empty() || v.size() > 64 || !TryFromUtf8(v, text)) return false;
         p.platformType = text;
         return true;
     }},
    {"system", "os_major",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<DWORD, 0, 0xFFFFFFFF>(v, p.osMajor);
     }},
    {"system", "os_minor",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<DWORD, 0, 0xFFFFFFFF>(v, p.osMinor);
     }},
    {"system", "language",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<WORD, 0, 0xFFFF>(v, p.languageId);
     }},
    {"system", "phone",
     [](const std::string& v, DeviceProfile& p) {
         if (v != "0" && v != "1") return false;
         p.phone = v == "1";
         return true;
     }},
    {"colors", "highlight",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<COLORREF, 0, 0x00FFFFFF>(v, p.highlightColor);
     }},
    {"colors", "window",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<COLORREF, 0, 0x00FFFFFF>(v, p.windowColor);
     }},
    {"bluetooth", "radio",
     [](const std::string& v, DeviceProfile& p) {
         // The radio modes by name, in the order of their numbers.
         const char* const names[] = {"off", "on", "discoverable"};
         // The index is the number stored, so "discoverable" stores 2 and the order of names must
         // not change.
         for (DWORD mode = 0; mode < 3; ++mode) {
             if (Lower(v) == names[mode]) {
                 p.bluetoothRadio = mode;
                 return true;
             }
         }
         return false;
     }},
    {"bluetooth", "device", nullptr, AddBluetoothDevice},
    {"phone", "line", AddLineDevice},
    {"phone", "ring_period",
     [](const std::string& v, DeviceProfile& p) {
         return StoreDelay(v, p.phoneModule.ringPeriodMs);
     }},
    {"phone", "reply_delay",
     [](const std::string& v, DeviceProfile& p) {
         return StoreDelay(v, p.phoneModule.replyDelayMs);
     }},
    {"phone", "radio",
     [](const std::string& v, DeviceProfile& p) {
         if (Lower(v) != "on" && Lower(v) != "off") return false;
         p.phoneModule.radioOn = Lower(v) == "on";
         return true;
     }},
    {"phone", "registration",
     [](const std::string& v, DeviceProfile& p) {
         // Registration states count from 1 while the table counts from 0: its first name stores
         // 1.
         for (DWORD status = 1; status <= std::size(kRegistrationNames); ++status) {
             if (Lower(v) == kRegistrationNames[status - 1]) {
                 p.phoneModule.registration = status;
                 return true;
             }
         }
         return false;
     }},
    {"phone", "signal",
     [](const std::string& v, DeviceProfile& p) {
         return StoreNumber<DWORD, 0, 0xFFFF>(v, p.phoneModule.signalLevel);
     }},
    {"phone", "operator",
     [](const std::string& v, DeviceProfile& p) {
         // The operator record holds 31 characters and the terminating zero.
         return StoreText(v, 31, p.phoneModule.operatorName);
     }},
    {"phone", "manufacturer",
     [](const std::string& v, DeviceProfile& p) {
         return StoreText(v, 64, p.phoneModule.identity.manufacturer);
     }},
    {"phone", "model",
     [](const std::string& v, DeviceProfile& p) {
         return StoreText(v, 64, p.phoneModule.identity.model);
     }},
    {"phone", "revision",
     [](const std::string& v, DeviceProfile& p) {
         return StoreText(v, 64, p.phoneModule.identity.revision);
     }},
    {"phone", "serial",
     [](const std::string& v, DeviceProfile& p) {
         return StoreText(v, 64, p.phoneModule.identity.serialNumber);
     }},
    {"phone", "subscriber",
     [](const std::string& v, DeviceProfile& p) {
         return StoreText(v, 64, p.phoneModule.identity.subscriberNumber);
     }},
};

// Guards g_profiles, g_loaded and g_loadedGeneration, which must change together.
std::mutex g_lock;
// Every profile ever read stays alive, so references handed out by Profile() never dangle
// when another thread reloads it.
std::deque<DeviceProfile> g_profiles;
// While this is false g_profiles may be empty, so back() may be used only after a load has set it.
bool g_loaded = false;
unsigned g_loadedGeneration = 0;

}  // namespace

// Always gives a usable profile. A malformed file is dropped as a whole, so good lines ahead of
// the bad one have no effect either.
DeviceProfile ReadProfileAt(const std::string& deviceRoot) {
    DeviceProfile profile;
    std::string path = deviceRoot + "/device.ini";
    std::ifstream in(path, std::ios::binary);
    if (!in) return profile;  // a device without a profile is the default device
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    DeviceProfile parsed;
    if (!ParseProfile(text.str(), parsed, error)) {
        std::fprintf(stderr, "handheld: %s: %s; using the default profile\n", path.c_str(),
                     error.c_str());
        return profile;
    }
    return parsed;
}

// Works on a local profile that begins with the defaults, so keys absent from the text keep them
// and out is untouched on failure. A repeated plain key overrides the earlier one, while
// phone.line and bluetooth.device add an entry each time.
bool ParseProfile(const std::string& text, DeviceProfile& out, std::string& error) {
    DeviceProfile profile;
    // Line devices listed replace the default one.
    profile.phoneModule.lines.clear();
    std::string section;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // This also removes the carriage return that getline leaves on lines ending in CR LF; with
        // it, a header would not end in ']'.
        std::string line = Trim(raw);
        // Comments are recognised only at the start of a line. A semicolon further on belongs to
        // the value, which AddLineDevice needs for its separators.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        auto where = [&] { return "line " + std::to_string(lineNumber) + ": "; };
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) {
                error = where() + "malformed section header";
                return false;
            }
            section = Lower(Trim(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        // Only the first '=' divides the line, so a value such as "Modem; media=data" keeps its
        // own.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = where() + "expected key=value";
            return false;
        }
        std::string key = Lower(Trim(std::string_view(line).substr(0, eq)));
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        // Keys ahead of the first header have an empty section, which matches no row, so they are
        // skipped like unknown ones.
        for (const KeyHandler& handler : kKeys) {
            if (section == handler.section && key == handler.key) {
                std::string why;
                bool ok = handler.apply != nullptr ? handler.apply(value, profile)
                                                   : handler.applyWithReason(value, profile, why);
                if (!ok) {
                    error = where() + "malformed value for " + section + "." + key + ": \"" +
                            value + "\"" + (why.empty() ? "" : " (" + why + ")");
                    return false;
                }
                break;
            }
        }
    }
    // Decided after the last line because system.phone may come before or after the phone section.
    // Without a phone the listed lines are dropped; with a phone and none listed, one default line
    // is added.
    if (!profile.phone) {
        profile.phoneModule.lines.clear();
    } else if (profile.phoneModule.lines.empty()) {
        profile.phoneModule.lines.push_back(LineDeviceProfile{});
    }
    out = profile;
    error.clear();
    return true;
}

const DeviceProfile& Profile() {
    // Taken before the root is read. If the root changes in between, the new profile is stored
    // under the old generation and the next call just reads again; the other order could mark an
    // old profile as current.
    unsigned generation = device::RootGeneration();
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_loaded || g_loadedGeneration != generation) {
        // A deque keeps references to its elements valid when one is added at the end; a vector
        // could move them.
        g_profiles.push_back(ReadProfileAt(DeviceRoot()));
        g_loaded = true;
        g_loadedGeneration = generation;
    }
    return g_profiles.back();
}

// Reads the file even when the root is unchanged, which picks up edits to device.ini. The reading
// happens outside the lock, so callers of Profile() do not wait for it. References taken earlier
// go on showing the old values.
void ReloadProfile() {
    unsigned generation = device::RootGeneration();
    DeviceProfile profile = ReadProfileAt(DeviceRoot());
    std::lock_guard<std::mutex> lock(g_lock);
    g_profiles.push_back(profile);
    g_loaded = true;
    g_loadedGeneration = generation;
}

}  // namespace ce
