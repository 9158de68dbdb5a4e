// The ".reg" text reader: header, key sections, value lines, continuations and comments.
#include "registry/registry_text_parser.h"

#include "registry/registry_names.h"

#include <ce/registry.h>
#include <ce/wstring.h>

#include <cstdio>
#include <string_view>

namespace ce::registry {
namespace {

// One line after continuations are joined, with the number of its first physical line.
struct LogicalLine {
    std::string text;
    int number;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A refused name in words: which limit or which character.
std::string Describe(const NameError& error, const char* what, size_t maxChars) {
    switch (error.kind) {
        case NameError::kTooLong:
            return std::string(what) + " longer than " + std::to_string(maxChars) + " characters";
        case NameError::kTooDeep:
            return "key deeper than " + std::to_string(kMaxKeyDepth) + " levels";
        case NameError::kBadCharacter: {
            char unit[8];
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(error.character));
            return std::string(what) + " holds the character U+" + unit;
        }
        case NameError::kNone:
            break;
    }
    return what;
}

std::string ValueTooLarge() {
    return "value larger than " + std::to_string(kMaxValueBytes) + " bytes";
}

std::vector<LogicalLine> JoinLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> physical;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        physical.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<LogicalLine> lines;
    for (size_t i = 0; i < physical.size(); ++i) {
        LogicalLine line{std::string(Trim(physical[i])), static_cast<int>(i + 1)};
        // A comment never continues; any other line ending in a backslash takes the next one.
        if (line.text.empty() || line.text[0] != ';') {
            while (!line.text.empty() && line.text.back() == '\\' && i + 1 < physical.size()) {
                line.text.pop_back();
                line.text += Trim(physical[++i]);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

class LineReader {
  public:
    LineReader(const LogicalLine& line, std::string& error)
        : text_(line.text), line_(line.number), error_(error) {}

    bool Fail(const std::string& message) {
        error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    // A quoted text with the escapes \\ and \" at the reader's place, converted to UTF-16.
    bool ReadQuoted(std::u16string& out) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected '\"'");
        ++pos_;
        std::string raw;
        while (true) {
            if (pos_ >= text_.size()) return Fail("missing closing '\"'");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ >= text_.size()) return Fail("missing closing '\"'");
                char escaped = text_[pos_++];
                if (escaped != '\\' && escaped != '"') {
                    return Fail(std::string("unknown escape '\\") + escaped +
                                "' (write \\\\ for a backslash)");
                }
                raw.push_back(escaped);
            } else {
                raw.push_back(c);
            }
        }
        if (!ce::TryFromUtf8(raw, out)) return Fail("text is not valid UTF-8");
        return true;
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    bool Expect(char c) {
        SkipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != c)
            return Fail(std::string("expected '") + c + "'");
        ++pos_;
        SkipBlanks();
        return true;
    }

    // Takes word (case-insensitively) at the reader's place.
    bool TakeWord(std::string_view word) {
        if (text_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = text_[pos_ + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != word[i]) return false;
        }
        pos_ += word.size();
        return true;
    }

    // Up to maxDigits hexadecimal digits, at least one.
    bool ReadHexNumber(size_t maxDigits, DWORD& value) {
        size_t digits = 0;
        value = 0;
        while (pos_ < text_.size() && digits < maxDigits + 1) {
            int d = HexDigit(text_[pos_]);
            if (d < 0) break;
            value = (value << 4) | static_cast<DWORD>(d);
            ++digits;
            ++pos_;
        }
        if (digits == 0) return Fail("expected a hexadecimal number");
        if (digits > maxDigits) return Fail("hexadecimal number too long");
        return true;
    }

    // Comma-separated bytes of two hexadecimal digits or fewer; a trailing comma is allowed.
    bool ReadHexBytes(std::vector<BYTE>& out) {
        out.clear();
        SkipBlanks();
        while (pos_ < text_.size()) {
            DWORD value = 0;
            if (!ReadHexNumber(2, value)) return false;
            out.push_back(static_cast<BYTE>(value));
            if (out.size() > kMaxValueBytes) return Fail(ValueTooLarge());
            SkipBlanks();
            if (pos_ >= text_.size()) break;
            if (text_[pos_] != ',') return Fail("expected ',' between bytes");
            ++pos_;
            SkipBlanks();
        }
        return true;
    }

    const std::string& text() const { return text_; }
    size_t& pos() { return pos_; }

  private:
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    const std::string& text_;
    int line_;
    std::string& error_;
    size_t pos_ = 0;
};

bool ParseKeyLine(LineReader& reader, RegTextChange& change) {
    const std::string& text = reader.text();
    if (text.back() != ']') return reader.Fail("expected ']' at the end of the key");
    std::string_view inside(text.data() + 1, text.size() - 2);
    change.kind = RegTextChange::kCreateKey;
    if (!inside.empty() && inside.front() == '-') {
        change.kind = RegTextChange::kDeleteKey;
        inside.remove_prefix(1);
    }
    std::u16string path;
    if (!ce::TryFromUtf8(inside, path)) return reader.Fail("key is not valid UTF-8");
    size_t slash = path.find(u'\\');
    std::u16string rootName = path.substr(0, slash);
    change.root = RootIndexFromName(rootName);
    if (change.root < 0) return reader.Fail("unknown root key '" + ce::ToUtf8(rootName) + "'");
    std::u16string rest = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
    NameError error = SplitKeyPath(rest.c_str(), change.key);
    if (!error.ok()) return reader.Fail(Describe(error, "key name", kMaxKeyNameChars));
    if (change.kind == RegTextChange::kDeleteKey && change.key.empty()) {
        return reader.Fail("a root key cannot be deleted");
    }
    return true;
}

bool ParseValueLine(LineReader& reader, RegTextChange& change) {
    size_t& pos = reader.pos();
    if (reader.text()[0] == '@') {
        ++pos;
        change.valueName.clear();
    } else {
        if (!reader.ReadQuoted(change.valueName)) return false;
        std::u16string checked;
        if (change.valueName.empty()) return reader.Fail("use @ for the default value");
        NameError error = CheckValueName(change.valueName.c_str(), checked);
        if (!error.ok()) return reader.Fail(Describe(error, "value name", kMaxValueNameChars));
    }
    if (!reader.Expect('=')) return false;
    change.kind = RegTextChange::kSetValue;
    const std::string& text = reader.text();
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        change.kind = RegTextChange::kDeleteValue;
    } else if (pos < text.size() && text[pos] == '"') {
        std::u16string value;
        if (!reader.ReadQuoted(value)) return false;
        change.type = REG_SZ;
        change.data.resize((value.size() + 1) * sizeof(char16_t));
        for (size_t i = 0; i <= value.size(); ++i) {
            char16_t c = i < value.size() ? value[i] : 0;
            change.data[2 * i] = static_cast<BYTE>(c & 0xFF);
            change.data[2 * i + 1] = static_cast<BYTE>(c >> 8);
        }
    } else if (reader.TakeWord("dword:")) {
        DWORD value = 0;
        if (!reader.ReadHexNumber(8, value)) return false;
        change.type = REG_DWORD;
        change.data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                       static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    } else if (reader.TakeWord("hex(")) {
        if (!reader.ReadHexNumber(8, change.type)) return false;
        if (!reader.TakeWord("):")) return reader.Fail("expected '):' after the type");
        if (!reader.ReadHexBytes(change.data)) return false;
    } else if (reader.TakeWord("hex:")) {
        change.type = REG_BINARY;
        if (!reader.ReadHexBytes(change.data)) return false;
    } else {
        return reader.Fail("expected \"text\", dword:, hex:, hex(N): or - after '='");
    }
    if (!reader.AtEnd()) return reader.Fail("unexpected text after the value");
    if (change.data.size() > kMaxValueBytes) return reader.Fail(ValueTooLarge());
    return true;
}

}  // namespace

bool ParseRegText(const std::string& utf8Text, std::vector<RegTextChange>& changes,
                  std::string& error) {
    changes.clear();
    error.clear();
    // Files of the version 5 header are usually saved as UTF-16LE with a byte order mark.
    std::string converted;
    if (utf8Text.size() >= 2 && static_cast<unsigned char>(utf8Text[0]) == 0xFF &&
        static_cast<unsigned char>(utf8Text[1]) == 0xFE) {
        std::u16string wide((utf8Text.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(utf8Text[2 + 2 * i]) |
                                            (static_cast<unsigned char>(utf8Text[3 + 2 * i]) << 8));
        }
        if (utf8Text.size() % 2 != 0 || !ce::TryToUtf8(wide, converted)) {
            error = "line 1: the UTF-16 text is broken";
            return false;
        }
    }
    std::vector<LogicalLine> lines = JoinLines(converted.empty() ? utf8Text : converted);
    bool headerSeen = false;
    bool inKey = false;         // a [key] section is open
    bool inDeletedKey = false;  // a [-key] section is open
    for (const LogicalLine& line : lines) {
        LineReader reader(line, error);
        if (line.text.empty() || line.text[0] == ';') continue;
        if (!headerSeen) {
            if (line.text != "REGEDIT4" && line.text != "Windows Registry Editor Version 5.00") {
                return reader.Fail("expected the header REGEDIT4");
            }
            headerSeen = true;
            continue;
        }
        RegTextChange change;
        change.line = line.number;
        if (line.text[0] == '[') {
            if (!ParseKeyLine(reader, change)) return false;
            inKey = change.kind == RegTextChange::kCreateKey;
            inDeletedKey = !inKey;
        } else if (line.text[0] == '"' || line.text[0] == '@') {
            if (inDeletedKey) return reader.Fail("value under a deleted key");
            if (!inKey) return reader.Fail("value before any [key]");
            if (!ParseValueLine(reader, change)) return false;
        } else {
            return reader.Fail("expected [key], \"name\"=, @= or a ; comment");
        }
        changes.push_back(std::move(change));
    }
    if (!headerSeen) {
        error = "line 1: expected the header REGEDIT4";
        return false;
    }
    return true;
}

}  // namespace ce::registry
