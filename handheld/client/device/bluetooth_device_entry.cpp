// The Bluetooth devices around a handheld as text: addresses, service lists with their short
// names, and the profile's device lines. The profile, the handheld command and the device
// server's stack all read devices through these, so a device means the same everywhere.
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstdio>

namespace ce {
namespace {

// Turns text about Bluetooth devices into checked values and back into text. A device line is
// first cut into words; its address, name and options then go through their own parsers, and the
// entry is handed over only when the whole line is good. Service lists accept the short names of
// one constant table or full identifiers, and the same table turns identifiers back into names.
// Nothing here keeps state between calls, and the parsers that take an error argument leave a
// message there when they return false.
struct KnownService {
    const char* shortName;
    const char16_t* id;
    const char16_t* name;
};
// The services a headset or hands-free kit offers, by the short names of the command line.
constexpr KnownService kKnownServices[] = {
    {"hf", kHandsfreeServiceId, u"Handsfree"},
    {"a2dp", kAudioSinkServiceId, u"Advanced Audio"},
    {"hs", kHeadsetServiceId, u"Headset"},
    {"avrcp", kRemoteControlServiceId, u"Remote Control"},
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// A service class identifier 8-4-4-4-12, braces optional; upper-cased into id.
bool ParseServiceId(std::string_view text, std::u16string& id) {
    // The length test comes first, so front() and back() are not reached for an empty view.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    id.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // The dash offsets follow from the groups: 8 digits, a dash at 8, digits at 9 to 12, a
        // dash at 13, and so on.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // On failure id keeps the characters read so far, so the caller must not use it.
        if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
        id += static_cast<char16_t>(Upper(text[i]));
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits a device line into words; a word in double quotes may hold blanks.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return true;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "a name in quotes has no closing quote";
                return false;
            }
            // An empty pair of quotes still adds an empty word, which the name check rejects
            // later. Text right after the closing quote starts a new word: "a b"c gives a b and c.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
}

}  // namespace

bool ParseBluetoothClass(std::string_view text, DWORD& value) {
    return ParseUnsigned(text, 0xFFFFFF, value);
}

bool ParseBluetoothAddress(std::string_view text, uint64_t& address) {
    if (text.size() != 12) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (!IsHexDigit(c)) return false;
        // After the hex check, c <= '9' can only be a digit, as letters come later in ASCII. For
        // 'b' this gives 'B' - 'A' + 10 = 11.
        int digit = c <= '9' ? c - '0' : Upper(c) - 'A' + 10;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    address = value;
    return true;
}

std::string BluetoothAddressText(uint64_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%012llX",
                  static_cast<unsigned long long>(address & 0xFFFFFFFFFFFFull));
    return text;
}

bool ParseBluetoothServices(std::string_view list, std::vector<std::u16string>& ids,
                            std::string& error) {
    std::vector<std::u16string> parsed;
    // An empty list succeeds with no services. "hf," is one service because nothing is left after
    // the comma, but "hf,,hs" fails on the empty word in the middle.
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view word = TrimBlanks(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        std::u16string id;
        for (const KnownService& known : kKnownServices) {
            if (word == known.shortName) id = known.id;
        }
        // Short names must match exactly, so "HF" is refused, while an identifier may be in either
        // case.
        if (id.empty() && !ParseServiceId(word, id)) {
            error = "unknown service \"" + std::string(word) +
                    "\" (hf, a2dp, hs, avrcp or an identifier such as "
                    "00001101-0000-1000-8000-00805F9B34FB)";
            return false;
        }
        // Repeats are dropped before the limit is checked, so "hf,hf" counts once.
        if (std::find(parsed.begin(), parsed.end(), id) == parsed.end()) parsed.push_back(id);
    }
    if (parsed.size() > kMaxBluetoothServices) {
        error = "more than " + std::to_string(kMaxBluetoothServices) + " services";
        return false;
    }
    // The caller's list is replaced, not extended, and stays as it was on failure.
    ids = std::move(parsed);
    return true;
}

std::u16string BluetoothServiceName(std::u16string_view id) {
    for (const KnownService& known : kKnownServices) {
        if (EqualsIgnoreCase(id, known.id)) return known.name;
    }
    return std::u16string(id);
}

std::string BluetoothServiceShortName(std::u16string_view id) {
    for (const KnownService& known : kKnownServices) {
        if (EqualsIgnoreCase(id, known.id)) return known.shortName;
    }
    return ToUtf8(id);
}

bool ParseBluetoothDeviceLine(std::string_view line, BluetoothDeviceEntry& out,
                              std::string& error) {
    std::vector<std::string> words;
    if (!SplitWords(line, words, error)) return false;
    if (words.size() < 2) {
        error = "a device needs an address and a name";
        return false;
    }
    BluetoothDeviceEntry entry;
    if (!ParseBluetoothAddress(words[0], entry.address)) {
        error = "\"" + words[0] + "\" is not a device address (12 hexadecimal digits)";
        return false;
    }
    // The limit counts bytes of UTF-8, so a name with accented letters reaches it with fewer
    // characters.
    if (words[1].empty() || words[1].size() > kMaxBluetoothNameBytes ||
        !TryFromUtf8(words[1], entry.name)) {
        error =
            "a device name is 1 to " + std::to_string(kMaxBluetoothNameBytes) + " bytes of UTF-8";
        return false;
    }
    // Options may come in any order, and a repeated class= or services= overrides the earlier one.
    // A service list with blanks needs quotes around the whole word: services=hf, hs without them
    // leaves hs as an unknown option.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (word.starts_with("class=")) {
            if (!ParseBluetoothClass(word.substr(6), entry.deviceClass)) {
                error = "\"" + words[i] + "\": a class of device is a 24-bit number";
                return false;
            }
        } else if (word.starts_with("services=")) {
            if (!ParseBluetoothServices(word.substr(9), entry.services, error)) return false;
        } else if (word == "out-of-range") {
            entry.inRange = false;
        } else if (word == "auth-fails") {
            entry.authSucceeds = false;
        } else if (word == "paired") {
            entry.paired = true;
        } else {
            error = "unknown device option \"" + words[i] +
                    "\" (class=N, services=LIST, out-of-range, auth-fails, paired)";
            return false;
        }
    }
    out = std::move(entry);
    return true;
}

}  // namespace ce
