// The ".reg" text reader: header, key sections, value lines, continuations and comments.
#include "registry/registry_text_parser.h"

#include "registry/registry_names.h"
#include "registry/registry_text_decoding.h"

#include <ce/registry.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace ce::registry {
namespace {

// Turns the text into an ordered list of changes in one pass over its lines. ParseRegText decodes
// the bytes, lets JoinLines merge continuations, wraps each joined line in a LineReader and picks
// ParseKeyLine or ParseValueLine by the line's first character. The reader keeps the position in
// the line and writes a failure, with its line number, into the caller's error string; false is
// then passed straight up and parsing ends. Values do not name their key, so the list must keep
// the order of the text.
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// One line after continuations are joined, with the number of its first physical line.
struct LogicalLine {
    std::string text;
    int number;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Also drops '\r', so lines ending in CR LF read like those ending in LF. The result is a view
// into s and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "U+00E9" for messages.
std::string CodePoint(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

// A refused name in words: which limit or which character.
std::string Describe(const NameError& error, const char* what, size_t maxChars) {
    switch (error.kind) {
        case NameError::kTooLong:
            return std::string(what) + " longer than " + std::to_string(maxChars) + " characters";
        case NameError::kTooDeep:
            return "key deeper than " + std::to_string(kMaxKeyDepth) + " levels";
        case NameError::kBadCharacter:
            return std::string(what) + " holds the character " + CodePoint(error.character);
        case NameError::kNone:
            break;
    }
    return what;
}

// The character at pos of a line, for messages: 'x' for printable ASCII, U+XXXX for any other
// character, or the end of the line.
std::string CharacterAt(std::string_view text, size_t pos) {
    if (pos >= text.size()) return "the end of the line";
    auto lead = static_cast<unsigned char>(text[pos]);
    if (lead >= 0x20 && lead < 0x7F) return std::string("'") + static_cast<char>(lead) + "'";
    // The lead byte gives the length of the UTF-8 sequence: 0xC3, which starts the two bytes of
    // U+00E9, is below 0xE0 and gives 2.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::u16string units = ce::FromUtf8(text.substr(pos, length));
    char32_t c = units.empty() ? 0xFFFD : units[0];
    // Characters above U+FFFF arrive as two surrogates that must be combined: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (units.size() == 2 && c >= 0xD800 && c <= 0xDBFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (units[1] - 0xDC00);
    return CodePoint(c);
}

// Where a and b first differ (the length of the shorter when one begins the other).
size_t Mismatch(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

std::string ValueTooLarge() {
    return "value larger than " + std::to_string(kMaxValueBytes) + " bytes";
}

std::vector<LogicalLine> JoinLines(std::string_view text) {
    std::vector<std::string_view> physical;
    size_t start = 0;
    // With <= a text ending in '\n' yields one more, empty line, and an empty text yields a single
    // empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        physical.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<LogicalLine> lines;
    for (size_t i = 0; i < physical.size(); ++i) {
        // Trimming comes before the backslash test, so blanks or a '\r' after the backslash do not
        // hide a continuation.
        LogicalLine line{std::string(Trim(physical[i])), static_cast<int>(i + 1)};
        // A comment never continues; any other line ending in a backslash takes the next one.
        if (line.text.empty() || line.text[0] != ';') {
            // Advancing i here keeps a joined line from being read again on its own, while the
            // number stays that of the first line. "hex:01,\" followed by "  02" becomes
            // "hex:01,02". A backslash on the last physical line has nothing to join and stays in
            // the text.
            while (!line.text.empty() && line.text.back() == '\\' && i + 1 < physical.size()) {
                line.text.pop_back();
                line.text += Trim(physical[++i]);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A cursor over one joined line. It holds references to the line's text and to the error string,
// so both must outlive it. A failed read may leave the position part way through the line, which
// is where FailHere looks; TakeWord alone is used to try alternatives, as it moves on a full match
// and otherwise stays put.
class LineReader {
  public:
    LineReader(const LogicalLine& line, std::string& error)
        : text_(line.text), line_(line.number), error_(error) {}

    // Returns false so that a caller can report and leave in one return statement.
    bool Fail(const std::string& message) {
        error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    // Fails naming what stands at the reader's place.
    bool FailHere(const std::string& message) {
        return Fail(message + ", found " + CharacterAt(text_, pos_));
    }

    // A quoted text with the escapes \\ and \" at the reader's place, converted to UTF-16.
    bool ReadQuoted(std::u16string& out) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return FailHere("expected '\"'");
        ++pos_;
        std::string raw;
        while (true) {
            if (pos_ >= text_.size()) return Fail("missing closing '\"'");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ >= text_.size()) return Fail("missing closing '\"'");
                if (text_[pos_] != '\\' && text_[pos_] != '"') {
                    return Fail("unknown escape: a backslash before " + CharacterAt(text_, pos_) +
                                " (write \\\\ for a backslash)");
                }
                // The escaped character is taken here, past the test for the closing quote, so \"
                // does not end the text.
                raw.push_back(text_[pos_++]);
            } else {
                raw.push_back(c);
            }
        }
        // The whole text is valid UTF-8 once decoded, and the escapes only drop ASCII.
        out = ce::FromUtf8(raw);
        return true;
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    // Moves past the blanks, so a FailHere that follows names the first character that is not
    // blank.
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    // Blanks are accepted on both sides of c, so "name" = "x" reads like "name"="x".
    bool Expect(char c) {
        SkipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != c)
            return FailHere(std::string("expected '") + c + "'");
        ++pos_;
        SkipBlanks();
        return true;
    }

    // Takes word (case-insensitively) at the reader's place.
    bool TakeWord(std::string_view word) {
        // The subtraction is unsigned and relies on the position never passing the end of the
        // text.
        if (text_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = text_[pos_ + i];
            // Just the line's letters are lowered, so word itself must be given in lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != word[i]) return false;
        }
        pos_ += word.size();
        return true;
    }

    // Hexadecimal digits, at least one; leading zeros are allowed while the number is at most
    // max ("dword:000000001" is 1).
    bool ReadHexNumber(DWORD max, DWORD& value) {
        size_t start = pos_;
        uint64_t number = 0;
        bool tooLarge = false;
        for (int d; pos_ < text_.size() && (d = HexDigit(text_[pos_])) >= 0; ++pos_) {
            number = (number << 4) | static_cast<uint64_t>(d);
            // The flag stays set once raised, because a long run of digits shifts the high bits
            // out of number: 1 followed by sixteen zeros would end as 0 and look small.
            tooLarge = tooLarge || number > max;
        }
        if (pos_ == start) return FailHere("expected a hexadecimal number");
        if (tooLarge) {
            char limit[16];
            std::snprintf(limit, sizeof limit, "%X", static_cast<unsigned>(max));
            return Fail("hexadecimal number " + text_.substr(start, pos_ - start) +
                        " is larger than " + limit);
        }
        value = static_cast<DWORD>(number);
        return true;
    }

    // Comma-separated bytes (hexadecimal numbers up to FF); a trailing comma is allowed.
    bool ReadHexBytes(std::vector<BYTE>& out) {
        out.clear();
        SkipBlanks();
        // An empty list is accepted and gives a value of zero bytes. A comma at the end leaves the
        // loop here, but two commas in a row fail, since a number must follow the first.
        while (pos_ < text_.size()) {
            DWORD value = 0;
            if (!ReadHexNumber(0xFF, value)) return false;
            out.push_back(static_cast<BYTE>(value));
            // Checked after each byte, so an oversized list stops at the limit instead of being
            // collected in full.
            if (out.size() > kMaxValueBytes) return Fail(ValueTooLarge());
            SkipBlanks();
            if (pos_ >= text_.size()) break;
            if (text_[pos_] != ',') return FailHere("expected ',' between bytes");
            ++pos_;
            SkipBlanks();
        }
        return true;
    }

    const std::string& text() const { return text_; }
    // Handed out by reference so that ParseValueLine can step over single characters and still see
    // the moves made by the reader's own methods.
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

// Expects a line that starts with '['; the caller has checked this.
bool ParseKeyLine(LineReader& reader, RegTextChange& change) {
    const std::string& text = reader.text();
    if (text.back() != ']') {
        return reader.Fail("expected ']' at the end of the key, found " +
                           CharacterAt(text, text.size() - 1));
    }
    // The line starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction cannot wrap.
    std::string_view inside(text.data() + 1, text.size() - 2);
    change.kind = RegTextChange::kCreateKey;
    if (!inside.empty() && inside.front() == '-') {
        change.kind = RegTextChange::kDeleteKey;
        inside.remove_prefix(1);
    }
    std::u16string path = ce::FromUtf8(inside);
    size_t slash = path.find(u'\\');
    // Splits at the first backslash: ROOT\A\B gives the root name ROOT and the rest A\B. Without a
    // backslash, slash is npos and the whole path is the root name.
    std::u16string rootName = path.substr(0, slash);
    change.root = RootIndexFromName(rootName);
    if (change.root < 0) return reader.Fail("unknown root key '" + ce::ToUtf8(rootName) + "'");
    std::u16string rest = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
    NameError error = SplitKeyPath(rest.c_str(), change.key);
    if (!error.ok()) return reader.Fail(Describe(error, "key name", kMaxKeyNameChars));
    // With no names below the root, the deletion would be aimed at the root itself.
    if (change.kind == RegTextChange::kDeleteKey && change.key.empty()) {
        return reader.Fail("a root key cannot be deleted");
    }
    return true;
}

// Expects a line that starts with '"' or '@'. Reads the name, the '=' and one form of data chosen
// by what follows, then insists that nothing is left.
bool ParseValueLine(LineReader& reader, RegTextChange& change) {
    size_t& pos = reader.pos();
    if (reader.text()[0] == '@') {
        ++pos;
        change.valueName.clear();
    } else {
        if (!reader.ReadQuoted(change.valueName)) return false;
        // Receives the checker's output, which is not used; the change keeps the name as it was
        // read.
        std::u16string checked;
        // An empty name in a change stands for the default value, so "" is refused and @ is the
        // one way to write it.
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
        // Runs one step past the last character to store the terminating zero. Each unit goes low
        // byte first: "Hi" becomes the six bytes 48 00 69 00 00 00.
        for (size_t i = 0; i <= value.size(); ++i) {
            char16_t c = i < value.size() ? value[i] : 0;
            change.data[2 * i] = static_cast<BYTE>(c & 0xFF);
            change.data[2 * i + 1] = static_cast<BYTE>(c >> 8);
        }
    } else if (reader.TakeWord("dword:")) {
        DWORD value = 0;
        if (!reader.ReadHexNumber(0xFFFFFFFF, value)) return false;
        change.type = REG_DWORD;
        // Low byte first: dword:00000102 is stored as 02 01 00 00.
        change.data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                       static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    } else if (reader.TakeWord("hex(")) {
        // The type is hexadecimal too, so hex(a) means type 10, and a type number of up to 32 bits
        // is accepted as it stands.
        if (!reader.ReadHexNumber(0xFFFFFFFF, change.type)) return false;
        if (!reader.TakeWord("):")) return reader.FailHere("expected '):' after the type");
        if (!reader.ReadHexBytes(change.data)) return false;
    } else if (reader.TakeWord("hex:")) {
        change.type = REG_BINARY;
        if (!reader.ReadHexBytes(change.data)) return false;
    } else {
        return reader.FailHere("expected \"text\", dword:, hex:, hex(N): or - after '='");
    }
    // A comment cannot share a line with a value: "a"="b" ; note fails here at the ';'.
    if (!reader.AtEnd()) return reader.FailHere("unexpected text after the value");
    // Matters for quoted texts, whose size includes the two bytes of the terminator; byte lists
    // were checked while being read.
    if (change.data.size() > kMaxValueBytes) return reader.Fail(ValueTooLarge());
    return true;
}

}  // namespace

bool ParseRegText(const std::string& bytes, std::vector<RegTextChange>& changes,
                  std::string& error) {
    // On failure the list may still hold the changes read before the bad line, so it is to be used
    // only when the result is true.
    changes.clear();
    error.clear();
    std::string text;
    if (!DecodeRegText(bytes, text, error)) return false;
    std::vector<LogicalLine> lines = JoinLines(text);
    bool headerSeen = false;
    bool inKey = false;         // a [key] section is open
    bool inDeletedKey = false;  // a [-key] section is open
    for (const LogicalLine& line : lines) {
        LineReader reader(line, error);
        // Skipped before the header test, so blank lines and comments may stand above the header.
        if (line.text.empty() || line.text[0] == ';') continue;
        if (!headerSeen) {
            // The comparison is exact, letter case included. REGEDIT5 agrees with the first header
            // for seven characters and with the second for none, so the message reports '5'.
            if (line.text != kHeader4 && line.text != kHeader5) {
                // Names the first character that fits neither header.
                reader.pos() =
                    std::max(Mismatch(line.text, kHeader4), Mismatch(line.text, kHeader5));
                return reader.FailHere("expected the header REGEDIT4");
            }
            headerSeen = true;
            continue;
        }
        RegTextChange change;
        change.line = line.number;
        if (line.text[0] == '[') {
            if (!ParseKeyLine(reader, change)) return false;
            // Exactly one of the two flags is set after a key line; both are false only before the
            // first one.
            inKey = change.kind == RegTextChange::kCreateKey;
            inDeletedKey = !inKey;
        } else if (line.text[0] == '"' || line.text[0] == '@') {
            // Tested before the value is parsed, because the import would otherwise apply the
            // value to whichever key was created last.
            if (inDeletedKey) return reader.Fail("value under a deleted key");
            if (!inKey) return reader.Fail("value before any [key]");
            if (!ParseValueLine(reader, change)) return false;
        } else {
            return reader.FailHere("expected [key], \"name\"=, @= or a ; comment");
        }
        changes.push_back(std::move(change));
    }
    // Reached when the text holds nothing but blank lines and comments.
    if (!headerSeen) {
        error = "line 1: expected the header REGEDIT4";
        return false;
    }
    return true;
}

}  // namespace ce::registry
