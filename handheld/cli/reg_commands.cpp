// `handheld reg get|set|import|export`: the device registry from the command line. Values are
// shown as JSON: numbers for REG_DWORD, text for REG_SZ and REG_EXPAND_SZ, a list of texts for
// REG_MULTI_SZ and hexadecimal bytes ("value":"01ff") for everything else; a text value whose
// bytes are not clean text is shown as "hex" instead of "value".
#include "command.h"
#include "error_names.h"

#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/registry_text.h>
#include <ce/wstring.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace handheld {
namespace {

namespace fs = std::filesystem;

// 64 MiB, or 67,108,864 bytes. A file of exactly this size still passes in RegImport, which reads
// the whole file into memory.
constexpr size_t kMaxImportBytes = 64u << 20;

// One registry root under its long and its short name. Both are accepted as input; only the long
// one is used in output.
struct RootName {
    const char* full;
    const char* brief;
    HKEY key;
};
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
};

// Compares without regard to ASCII case, but only a is raised to upper case, so b must be given in
// upper case. "hklm" matches "HKLM".
bool SameAscii(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (x != y) return false;
    }
    // Both texts must end together; otherwise a mere beginning such as "HK" would match "HKLM".
    return i == a.size() && b[i] == 0;
}

// "HKLM\Software\X" or "HKEY_LOCAL_MACHINE\Software\X" into a root, the path below it and the
// key's full name for output.
bool ParseKeyArgument(const std::string& text, HKEY& root, std::u16string& path,
                      std::string& fullName) {
    // Without a backslash slash is npos, so the whole text is taken as the root name and the path
    // below it stays empty: "HKCU" alone names the root key itself.
    size_t slash = text.find('\\');
    std::string rootText = text.substr(0, slash);
    for (const RootName& candidate : kRoots) {
        if (SameAscii(rootText, candidate.full) || SameAscii(rootText, candidate.brief)) {
            root = candidate.key;
            std::string rest = slash == std::string::npos ? std::string() : text.substr(slash + 1);
            if (!ce::TryFromUtf8(rest, path)) return false;
            while (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
            // Output shows the long root name whatever was typed: "hklm\Software" is reported as
            // "HKEY_LOCAL_MACHINE\Software".
            fullName = std::string(candidate.full) + (rest.empty() ? "" : "\\" + rest);
            return true;
        }
    }
    return false;
}

std::string RegistryErrorText(LONG error) {
    // Only codes that need a registry-specific wording are listed; the others get the general text
    // from ErrorText.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return "not found";
        case ERROR_INVALID_PARAMETER:
            return "invalid name or data";
        case ERROR_BADDB:
            return "the registry file is damaged";
        case ERROR_CANTOPEN:
            return "the registry file cannot be opened";
        default:
            return ErrorText(static_cast<uint32_t>(error));
    }
}

std::string TypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_LINK:
            return "REG_LINK";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            // A type without a name keeps its number, so type 100 is shown as "REG_TYPE_100" and
            // no information is lost.
            return "REG_TYPE_" + std::to_string(type);
    }
}

std::string Hex(const std::vector<BYTE>& data) {
    std::string out;
    char byte[4];
    for (BYTE b : data) {
        // Two digits for each byte, with a leading zero, so the text can be split into pairs
        // again: the bytes 1 and 255 give "01ff".
        std::snprintf(byte, sizeof byte, "%02x", b);
        out += byte;
    }
    return out;
}

// Texts separated by zeros from UTF-16LE bytes; false when the bytes are not clean text.
bool SplitTexts(const std::vector<BYTE>& data, std::vector<std::string>& texts) {
    // A UTF-16 unit takes two bytes, so an odd count can't be text. The caller then falls back to
    // hexadecimal.
    if (data.size() % 2 != 0) return false;
    std::u16string all(data.size() / 2, u'\0');
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    texts.clear();
    size_t start = 0;
    // A zero ends the text before it and doesn't open a new one at the end of the data: "a\0"
    // gives {"a"}, while "a\0b\0\0" gives {"a","b",""}. ValueMembers relies on both results.
    while (start < all.size()) {
        size_t end = all.find(u'\0', start);
        if (end == std::u16string::npos) end = all.size();
        std::string text;
        if (!ce::TryToUtf8(std::u16string_view(all).substr(start, end - start), text)) return false;
        texts.push_back(std::move(text));
        start = end + 1;
    }
    return true;
}

// The "type" and "value" (or "hex") members of a value, without the braces.
std::string ValueMembers(DWORD type, const std::vector<BYTE>& data) {
    std::string out = "\"type\":" + JsonString(TypeName(type)) + ",";
    std::vector<std::string> texts;
    // A REG_DWORD of another length can't be read as a number and falls through to the hexadecimal
    // form at the end.
    if (type == REG_DWORD && data.size() == 4) {
        // The lowest byte comes first: 01 02 00 00 is 1 + 2 * 256 = 513. The top byte is made a
        // DWORD before the shift, because in a signed int it could run into the sign bit.
        DWORD number =
            data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
        return out + "\"value\":" + std::to_string(number);
    }
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && SplitTexts(data, texts)) {
        // One text, with or without its terminating zero: "ab\0" splits into {"ab"} and "ab"
        // into {"ab"}; anything with a zero inside gives more parts.
        if (texts.size() <= 1)
            return out + "\"value\":" + JsonString(texts.empty() ? std::string() : texts[0]);
    }
    if (type == REG_MULTI_SZ && SplitTexts(data, texts)) {
        // "a\0b\0\0": the last empty text is the list's end mark.
        if (!texts.empty() && texts.back().empty()) texts.pop_back();
        std::string list = "[";
        for (size_t i = 0; i < texts.size(); ++i) list += (i ? "," : "") + JsonString(texts[i]);
        return out + "\"value\":" + list + "]";
    }
    // Text types get here only when their bytes did not split cleanly or a single text had a zero
    // inside. They use "hex" so that a reader doesn't take the digits for the text itself.
    bool text = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
    return out + (text ? "\"hex\":" : "\"value\":") + JsonString(Hex(data));
}

LONG ReadValue(HKEY key, const std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
    // The size is asked for first, then the data is read. If another process enlarges the value
    // between the two calls, the second returns ERROR_MORE_DATA and both are repeated with the new
    // size.
    for (;;) {
        DWORD size = 0;
        LONG error = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (error != ERROR_SUCCESS) return error;
        data.assign(size, 0);
        error = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (error == ERROR_MORE_DATA) continue;  // grew in between
        // The second call may return fewer bytes than were reserved, so the buffer is cut to what
        // was really read.
        data.resize(size);
        return error;
    }
}

bool DeviceExists() {
    std::error_code ec;
    // The error_code form returns false when the path can't be examined, where the other form
    // would throw.
    return fs::is_directory(ce::DeviceRoot(), ec);
}

int NoDevice() {
    return Fail("no device at " + ce::DeviceRoot() + " (make one with handheld create)");
}

// A key argument opened for reading or created for writing.
int OpenKeyArgument(const std::string& text, bool create, HKEY& key, std::string& fullName) {
    HKEY root = nullptr;
    std::u16string path;
    if (!ParseKeyArgument(text, root, path, fullName)) {
        return Fail(
            "'" + text +
            "' is not a registry key (start with HKLM\\, HKCU\\, HKEY_LOCAL_MACHINE\\, ...)");
    }
    // Writing creates a missing key, reading reports it as not found. When this function returns 0
    // the caller owns key and must close it; after a failure there is nothing to close.
    LONG error = create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, &key, nullptr)
                        : RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (error != ERROR_SUCCESS) return Fail("key " + fullName + ": " + RegistryErrorText(error));
    return 0;
}

int RegGet(CommandArgs& args) {
    if (args.words.empty() || args.words.size() > 2)
        return Fail("usage: handheld reg get KEY [VALUE]");
    if (!DeviceExists()) return NoDevice();
    HKEY key = nullptr;
    std::string fullName;
    if (int failed = OpenKeyArgument(args.words[0], false, key, fullName)) return failed;

    std::string out;
    if (args.words.size() == 2) {
        std::u16string name;
        if (!ce::TryFromUtf8(args.words[1], name)) {
            RegCloseKey(key);
            return Fail("value name is not valid UTF-8");
        }
        DWORD type = 0;
        std::vector<BYTE> data;
        LONG error = ReadValue(key, name, type, data);
        // Closed before the error is looked at, so success and failure both release the key.
        RegCloseKey(key);
        if (error != ERROR_SUCCESS)
            return Fail("value '" + args.words[1] + "' of " + fullName + ": " +
                        RegistryErrorText(error));
        out = "{" + ValueMembers(type, data) + "}";
    } else {
        out = "{\"key\":" + JsonString(fullName) + ",\"values\":[";
        LONG error = ERROR_SUCCESS;
        for (DWORD i = 0;; ++i) {
            std::vector<WCHAR> name(16384);
            // chars goes in as the buffer's capacity and comes back as the length of the name, so
            // it has to be set again for each value.
            DWORD chars = static_cast<DWORD>(name.size());
            DWORD type = 0, size = 0;
            error = RegEnumValueW(key, i, name.data(), &chars, nullptr, &type, nullptr, &size);
            if (error != ERROR_SUCCESS) break;
            std::u16string valueName(name.data(), chars);
            std::vector<BYTE> data;
            // The enumeration supplies only the name; ReadValue fetches the data, with its own
            // handling of a value that grows. An error here ends the loop and, through the test
            // below, the whole command.
            error = ReadValue(key, valueName, type, data);
            if (error != ERROR_SUCCESS) break;
            out += std::string(i ? "," : "") + "{\"name\":" + JsonString(ce::ToUtf8(valueName)) +
                   "," + ValueMembers(type, data) + "}";
        }
        out += "],\"subkeys\":[";
        // ERROR_NO_MORE_ITEMS is the normal end of the values. With another error the subkeys are
        // skipped and the same variable carries the error to the test after RegCloseKey.
        if (error == ERROR_NO_MORE_ITEMS) {
            for (DWORD i = 0;; ++i) {
                WCHAR name[256];
                DWORD chars = 256;
                error = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
                if (error != ERROR_SUCCESS) break;
                out +=
                    std::string(i ? "," : "") + JsonString(ce::ToUtf8(std::u16string(name, chars)));
            }
        }
        RegCloseKey(key);
        // Both loops report a complete listing as ERROR_NO_MORE_ITEMS. Anything else drops the
        // text collected so far, so a partial list is never printed as if it were whole.
        if (error != ERROR_NO_MORE_ITEMS)
            return Fail("key " + fullName + ": " + RegistryErrorText(error));
        out += "]}";
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

void AppendText(std::vector<BYTE>& data, const std::u16string& text) {
    // Writes UTF-16 with the low byte first and adds a terminating zero unit: "A" becomes 41 00 00
    // 00. The byte order must match SplitTexts, which reads it back.
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
}

// Hexadecimal bytes, written together ("01ff") or separated by commas or blanks ("01,ff").
bool ParseBinary(const std::string& text, std::vector<BYTE>& data) {
    std::string digits;
    for (char c : text) {
        // Separators are dropped wherever they stand, colons included, so "01:ff" and "01ff" give
        // the same bytes.
        if (c == ',' || c == ' ' || c == ':') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits.push_back(c);
    }
    // Two digits make a byte, so "1ff" is refused instead of guessing where a zero is missing.
    // Since only hexadecimal digits were kept, stoul below can't fail on a pair.
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        data.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

int RegSet(CommandArgs& args) {
    // At least four words guarantee that dataWords holds one or more, which the error messages
    // below depend on when they quote dataWords[0].
    if (args.words.size() < 4)
        return Fail("usage: handheld reg set KEY VALUE sz|expand_sz|multi_sz|dword|binary DATA");
    const std::string& typeName = args.words[2];
    std::vector<std::string> dataWords(args.words.begin() + 3, args.words.end());
    DWORD type = 0;
    std::vector<BYTE> data;
    if (typeName == "sz" || typeName == "expand_sz") {
        if (dataWords.size() != 1) return Fail("reg set: " + typeName + " takes one DATA word");
        std::u16string text;
        if (!ce::TryFromUtf8(dataWords[0], text)) return Fail("reg set: text is not valid UTF-8");
        type = typeName == "sz" ? REG_SZ : REG_EXPAND_SZ;
        AppendText(data, text);
    } else if (typeName == "multi_sz") {
        // Each DATA word is one text of the list.
        type = REG_MULTI_SZ;
        // A zero inside a word is refused because it would end that text early and turn it into
        // two entries of the list.
        for (const std::string& word : dataWords) {
            std::u16string text;
            if (!ce::TryFromUtf8(word, text) || text.find(u'\0') != std::u16string::npos) {
                return Fail("reg set: text is not valid UTF-8");
            }
            AppendText(data, text);
        }
        // The extra zero unit marks the end of the list: the words a and b are stored as
        // "a\0b\0\0". ValueMembers removes this last empty text again for display.
        data.push_back(0);
        data.push_back(0);
    } else if (typeName == "dword") {
        DWORD value = 0;
        if (dataWords.size() != 1 || !ParseUnsigned(dataWords[0], 0xFFFFFFFF, value)) {
            return Fail("reg set: '" + dataWords[0] +
                        "' is not a dword (0 to 4294967295, or 0x hexadecimal)");
        }
        type = REG_DWORD;
        // Stored with the lowest byte first, as ValueMembers reads it: 1 becomes 01 00 00 00.
        data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    } else if (typeName == "binary") {
        if (dataWords.size() != 1 || !ParseBinary(dataWords[0], data)) {
            return Fail("reg set: '" + dataWords[0] +
                        "' is not hexadecimal bytes (like 01ff or 01,ff)");
        }
        type = REG_BINARY;
    } else {
        return Fail("reg set: unknown type '" + typeName +
                    "' (sz, expand_sz, multi_sz, dword or binary)");
    }
    // The type and data are fully checked by now, and the value name is checked next. Only then is
    // the key opened, since opening it for writing may create it; a bad type, DATA or name leaves
    // no new key behind.
    if (!DeviceExists()) return NoDevice();
    std::u16string name;
    if (!ce::TryFromUtf8(args.words[1], name))
        return Fail("reg set: value name is not valid UTF-8");
    HKEY key = nullptr;
    std::string fullName;
    if (int failed = OpenKeyArgument(args.words[0], true, key, fullName)) return failed;
    LONG error =
        RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    if (error != ERROR_SUCCESS)
        return Fail("value '" + args.words[1] + "' of " + fullName + ": " +
                    RegistryErrorText(error));
    // Shows the value from the bytes just handed to the registry, in the same form as reg get; it
    // isn't read back.
    std::printf("{\"key\":%s,\"name\":%s,%s}\n", JsonString(fullName).c_str(),
                JsonString(args.words[1]).c_str(), ValueMembers(type, data).c_str());
    return 0;
}

int RegImport(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("usage: handheld reg import FILE");
    if (!DeviceExists()) return NoDevice();
    const std::string& file = args.words[0];
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail("cannot read " + file);
    if (fs::file_size(file, ec) > kMaxImportBytes) return Fail(file + " is too large to import");
    // Opened as binary so that the bytes reach RegImportText unchanged.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return Fail("cannot read " + file);
    std::string error;
    if (!ce::RegImportText(text.str(), error)) return Fail(file + ": " + error);
    std::printf("{\"imported\":%s}\n", JsonString(file).c_str());
    return 0;
}

int RegExport(CommandArgs& args) {
    if (!args.words.empty()) return Fail("usage: handheld reg export");
    if (!DeviceExists()) return NoDevice();
    std::string text = ce::RegExportText();
    // An empty text is treated as a failed export, so the command doesn't end successfully with no
    // output.
    if (text.empty()) return Fail("cannot read the registry of " + ce::DeviceRoot());
    // Written by length and not as a format string, so percent signs and zero bytes in the text
    // come out as they are. Unlike the other reg commands, this one prints the .reg text itself
    // and no JSON.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

HANDHELD_COMMAND("reg get", "KEY [VALUE]", RegGet,
                 "a value, or a key's values and subkeys (KEY: HKLM\\Software\\...)");
HANDHELD_COMMAND("reg set", "KEY VALUE sz|expand_sz|multi_sz|dword|binary DATA", RegSet,
                 "set a value of the registry (an empty VALUE is the key's default)");
HANDHELD_COMMAND("reg import", "FILE", RegImport, "import a .reg file (REGEDIT4 or version 5)");
HANDHELD_COMMAND("reg export", "", RegExport, "the whole registry as a .reg file");

}  // namespace handheld
