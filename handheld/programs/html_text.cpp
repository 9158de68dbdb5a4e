// HtmlToText: one pass over the page. Tags are read with their quoted attribute values so that
// a '>' inside a value does not end them; <title> is taken aside, <head>, <script> and <style>
// show nothing, block elements start new lines, <br> breaks a line and <pre> keeps its blanks.
#include "html_text.h"

#include <algorithm>
#include <array>

namespace handheld::programs {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr char16_t kNoBreakSpace = u'\u00A0';

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Where `needle` (lower-case ASCII) next occurs in `text` from `from`, ignoring case; npos if not.
size_t FindIgnoringCase(std::u16string_view text, std::u16string_view needle, size_t from) {
    if (needle.size() > text.size()) return std::u16string_view::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && Lower(text[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::u16string_view::npos;
}

void AppendCodePoint(std::u16string& out, uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out += kReplacement;
    } else if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// Decodes the entity starting at text[at] == '&' into `out`; returns the characters it used, or
// 0 when the text there is no entity this browser knows (the '&' then stands for itself).
size_t DecodeEntity(std::u16string_view text, size_t at, std::u16string& out) {
    size_t semicolon = text.find(u';', at + 1);
    if (semicolon == std::u16string_view::npos || semicolon - at > 10) return 0;
    std::u16string_view name = text.substr(at + 1, semicolon - at - 1);
    size_t used = semicolon - at + 1;
    if (name.size() >= 2 && name[0] == u'#') {
        bool hex = name[1] == u'x' || name[1] == u'X';
        std::u16string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7) return 0;
        uint32_t code = 0;
        for (char16_t c : digits) {
            uint32_t digit;
            if (IsAsciiDigit(c)) {
                digit = c - u'0';
            } else if (hex && Lower(c) >= u'a' && Lower(c) <= u'f') {
                digit = Lower(c) - u'a' + 10;
            } else {
                return 0;
            }
            code = code * (hex ? 16 : 10) + digit;
        }
        AppendCodePoint(out, code);
        return used;
    }
    static constexpr std::array<std::pair<std::u16string_view, char16_t>, 6> kNamed{{
        {u"amp", u'&'},
        {u"lt", u'<'},
        {u"gt", u'>'},
        {u"quot", u'"'},
        {u"apos", u'\''},
        {u"nbsp", kNoBreakSpace},
    }};
    for (const auto& [entity, character] : kNamed) {
        if (name == entity) {
            out += character;
            return used;
        }
    }
    return 0;
}

// Lays text out as a browser does: a run of blanks is one space, no space starts or ends a
// line, and a block starts on a line of its own.
class TextLayout {
  public:
    // One character of running text; blanks collapse unless `keepBlanks` (inside <pre>).
    void Add(char16_t c, bool keepBlanks) {
        if (keepBlanks) {
            if (c == u'\n') {
                LineBreak();
            } else if (c != u'\r') {
                Put(c == u'\t' ? u' ' : c);
            }
            return;
        }
        if (IsBlank(c)) {
            pendingSpace_ = !out_.empty() && out_.back() != u'\n';
            return;
        }
        Put(c);
    }
    void AddText(std::u16string_view text, bool keepBlanks) {
        for (char16_t c : text) Add(c, keepBlanks);
    }
    void LineBreak() {
        pendingSpace_ = false;
        out_ += u'\n';
    }
    void BlockBreak() {
        pendingSpace_ = false;
        if (!out_.empty() && out_.back() != u'\n') out_ += u'\n';
    }
    void Space() {
        if (!out_.empty() && out_.back() != u'\n') pendingSpace_ = true;
    }
    std::u16string Finish() {
        // Blank lines and spaces at either end of the page show nothing.
        auto blankOrBreak = [](char16_t c) { return c == u' ' || c == u'\n'; };
        size_t first = 0;
        while (first < out_.size() && blankOrBreak(out_[first])) ++first;
        size_t last = out_.size();
        while (last > first && blankOrBreak(out_[last - 1])) --last;
        return out_.substr(first, last - first);
    }

  private:
    void Put(char16_t c) {
        if (pendingSpace_) out_ += u' ';
        pendingSpace_ = false;
        out_ += c == 0 ? kReplacement : c;
    }
    std::u16string out_;
    bool pendingSpace_ = false;
};

// Raw text (between tags, or inside <title>) with its entities decoded.
std::u16string DecodeText(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            size_t used = DecodeEntity(text, i, out);
            if (used != 0) {
                i += used - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct Tag {
    std::u16string name;  // lower case; empty for a tag without a name
    bool closing = false;
    size_t end = 0;  // index just past the tag's '>'
};

// Reads the tag starting at html[at] == '<'; false when it is never closed.
bool ReadTag(std::u16string_view html, size_t at, Tag& tag) {
    size_t i = at + 1;
    if (i < html.size() && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    while (i < html.size() && (IsAsciiLetter(html[i]) || IsAsciiDigit(html[i]))) {
        tag.name += Lower(html[i]);
        ++i;
    }
    char16_t quote = 0;
    for (; i < html.size(); ++i) {
        char16_t c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            tag.end = i + 1;
            return true;
        }
    }
    return false;
}

bool StartsBlock(const std::u16string& name) {
    static constexpr std::array<std::u16string_view, 24> kBlocks{
        u"p",   u"div", u"h1",         u"h2",   u"h3",      u"h4",     u"h5",      u"h6",
        u"li",  u"ul",  u"ol",         u"dl",   u"dt",      u"dd",     u"table",   u"tr",
        u"pre", u"hr",  u"blockquote", u"form", u"address", u"center", u"section", u"body"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// The index just past the end tag of `name` that follows `from` (the rest of the page when the
// element is never closed), with `content` set to what lies between.
size_t SkipElement(std::u16string_view html, size_t from, std::u16string_view name,
                   std::u16string_view& content) {
    std::u16string endTag = u"</" + std::u16string(name);
    size_t close = FindIgnoringCase(html, endTag, from);
    if (close == std::u16string_view::npos) {
        content = html.substr(from);
        return html.size();
    }
    content = html.substr(from, close - from);
    Tag tag;
    return ReadTag(html, close, tag) ? tag.end : html.size();
}

}  // namespace

HtmlText HtmlToText(std::u16string_view html) {
    HtmlText page;
    bool titleSeen = false;
    bool inHead = false;
    int preDepth = 0;
    TextLayout layout;
    size_t i = 0;
    while (i < html.size()) {
        char16_t c = html[i];
        if (c == u'&') {
            std::u16string decoded;
            size_t used = DecodeEntity(html, i, decoded);
            if (used != 0) {
                if (!inHead) layout.AddText(decoded, preDepth > 0);
                i += used;
                continue;
            }
        }
        bool tagStart = c == u'<' && i + 1 < html.size() &&
                        (IsAsciiLetter(html[i + 1]) || html[i + 1] == u'/' || html[i + 1] == u'!' ||
                         html[i + 1] == u'?');
        if (!tagStart) {
            if (!inHead) layout.Add(c, preDepth > 0);
            ++i;
            continue;
        }
        if (html.substr(i, 4) == u"<!--") {
            size_t close = html.find(u"-->", i + 4);
            i = close == std::u16string_view::npos ? html.size() : close + 3;
            continue;
        }
        Tag tag;
        if (!ReadTag(html, i, tag)) break;  // a tag left open hides the rest of the page
        i = tag.end;
        const std::u16string& name = tag.name;
        if (!tag.closing && (name == u"title" || name == u"script" || name == u"style")) {
            std::u16string_view content;
            i = SkipElement(html, i, name, content);
            if (name == u"title" && !titleSeen) {
                titleSeen = true;
                TextLayout title;
                title.AddText(DecodeText(content), false);
                page.title = title.Finish();
            }
        } else if (name == u"head") {
            inHead = !tag.closing;
        } else if (name == u"br") {
            if (!inHead) layout.LineBreak();
        } else if (name == u"td" || name == u"th") {
            layout.Space();
        } else if (StartsBlock(name)) {
            if (name == u"body") inHead = false;
            if (name == u"pre") preDepth = std::max(0, preDepth + (tag.closing ? -1 : 1));
            layout.BlockBreak();
        }
    }
    page.body = layout.Finish();
    return page;
}

}  // namespace handheld::programs
