// Reading the strings files and their key list the way the string table reads them, for the
// tests of the files and of the keys the programs look up.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace stringsreading {

inline const std::string kStringsDir = SONVANE_DATA_DIR "/strings/";

struct RequiredKey {
    std::string key;
    size_t limit;
    bool spare;
};

inline std::vector<RequiredKey> ReadRequiredKeys() {
    std::ifstream in(kStringsDir + "keys.txt");
    std::vector<RequiredKey> keys;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RequiredKey k;
        std::string where;
        fields >> k.key >> k.limit >> where;
        k.spare = where == "spare";
        keys.push_back(k);
    }
    return keys;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Decodes UTF-16LE; false on an odd byte count or a broken surrogate pair.
inline bool DecodeUtf16Le(const std::string& bytes, std::u16string& text) {
    if (bytes.size() % 2 != 0) return false;
    text.clear();
    for (size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
    return out;
}

// Reads every entry the way the string table does: an opening tag <i n="KEY">, the text up
// to the closing tag. Structural faults are collected in problems.
struct Entries {
    std::map<std::string, std::u16string> texts;
    std::vector<std::string> problems;
};

inline Entries ParseEntries(const std::u16string& text) {
    Entries result;
    const std::u16string open = u"<i n=\"", close = u"</i>";
    size_t at = 0;
    while ((at = text.find(u"<i", at)) != std::u16string::npos) {
        if (text.compare(at, open.size(), open) != 0) {
            result.problems.push_back("tag not of the form <i n=\"KEY\"> at " + std::to_string(at));
            at += 2;
            continue;
        }
        const size_t keyStart = at + open.size();
        const size_t keyEnd = text.find(u"\">", keyStart);
        if (keyEnd == std::u16string::npos) {
            result.problems.push_back("unterminated key at " + std::to_string(at));
            break;
        }
        const std::string key = Narrow(text.substr(keyStart, keyEnd - keyStart));
        const size_t valueStart = keyEnd + 2;
        const size_t valueEnd = text.find(close, valueStart);
        const size_t nextOpen = text.find(u"<i", valueStart);
        if (valueEnd == std::u16string::npos ||
            (nextOpen != std::u16string::npos && nextOpen < valueEnd)) {
            result.problems.push_back(key + ": no closing tag before the next entry");
            at = valueStart;
            continue;
        }
        if (!result.texts.emplace(key, text.substr(valueStart, valueEnd - valueStart)).second)
            result.problems.push_back(key + ": appears twice (only the first is ever shown)");
        at = valueEnd + close.size();
    }
    return result;
}

// The entries of a strings file of the data folder ("en", "de", ...); empty when it cannot be
// read or decoded.
inline std::map<std::string, std::u16string> TextsOf(const std::string& language) {
    std::u16string text;
    if (!DecodeUtf16Le(ReadBytes(kStringsDir + "strings." + language + ".xml"), text)) return {};
    return ParseEntries(text).texts;
}

}  // namespace stringsreading
