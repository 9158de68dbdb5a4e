// Line breaking for DrawTextW.
#include "gdi/text_layout.h"

#include <ce/gdi.h>

namespace ce::gdi {
namespace {

// Turns DrawTextW text into lines in two steps. PrepareText decodes the UTF-16 into code points,
// and BreakLines takes such a string with one advance for each code point. BreakLines cuts the
// text at line break characters and hands each paragraph to LineBreaker, which adds one or more
// TextLine entries through Emit. The ranges index the string given to BreakLines, so for prepared
// text they do not match positions in the UTF-16 source.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}
bool IsLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r';
}

// Keeps a reference to the text, so the string must outlive the breaker. The advances are needed
// only during construction.
class LineBreaker {
  public:
    LineBreaker(const std::u32string& text, const std::vector<int>& advances, int maxWidth)
        : text_(text), maxWidth_(maxWidth) {
        // The extra leading zero lets a range end at text.size(). Advances {5, 7, 6} give {0, 5,
        // 12, 18}, so Width(1, 3) is 18 - 5 = 13.
        prefix_.resize(text.size() + 1, 0);
        for (size_t i = 0; i < text.size(); ++i) prefix_[i + 1] = prefix_[i] + advances[i];
    }

    int64_t Width(size_t from, size_t to) const { return prefix_[to] - prefix_[from]; }

    // Trims trailing spaces from the length and the width of every line, unwrapped ones included.
    // A range of only spaces becomes a line of length 0 that still starts at from.
    void Emit(size_t from, size_t to, std::vector<TextLine>& lines) const {
        while (to > from && IsSpace(text_[to - 1])) --to;
        lines.push_back(TextLine{from, to - from, static_cast<int>(Width(from, to))});
    }

    // One paragraph [from, to) without line break characters.
    void Paragraph(size_t from, size_t to, bool wrap, std::vector<TextLine>& lines) const {
        if (!wrap) {
            Emit(from, to, lines);
            return;
        }
        size_t lineStart = from;
        // Lets an empty paragraph through the loop once, so a blank line in the text still yields
        // one empty TextLine.
        bool first = true;
        while (lineStart < to || first) {
            first = false;
            // While this equals lineStart, no word has fitted yet, which is what sends an overlong
            // first word to the character break below.
            size_t fitEnd = lineStart;  // end of the last word that fits
            size_t i = lineStart;
            bool broke = false;
            while (i < to) {
                size_t wordEnd = i;
                while (wordEnd < to && IsSpace(text_[wordEnd])) ++wordEnd;
                while (wordEnd < to && !IsSpace(text_[wordEnd])) ++wordEnd;
                // Trailing spaces never count against the width.
                size_t visibleEnd = wordEnd;
                while (visibleEnd > lineStart && IsSpace(text_[visibleEnd - 1])) --visibleEnd;
                // The width runs from lineStart, so gaps between words count. With advances of 10
                // and a limit of 50, "aa bb cc" accepts "aa" (20) and "aa bb" (50), then refuses
                // "cc" (80) and breaks after "bb". The second test accepts a stretch of only
                // spaces even when the limit is negative.
                if (Width(lineStart, visibleEnd) <= maxWidth_ || visibleEnd == lineStart) {
                    fitEnd = wordEnd;
                    i = wordEnd;
                    continue;
                }
                if (fitEnd == lineStart) {
                    // The first word alone is too wide: break it at the last character that
                    // fits, keeping at least one.
                    size_t cut = lineStart;
                    while (cut < to && IsSpace(text_[cut])) ++cut;
                    // Taking one character regardless of width moves every line forward; otherwise
                    // a limit of 0 would loop forever. With advances of 10 and a limit of 35,
                    // "abcdef" is cut after "abc" (30), since a fourth character would make 40.
                    size_t end = cut + 1;
                    while (end < visibleEnd && Width(lineStart, end + 1) <= maxWidth_) ++end;
                    fitEnd = end;
                }
                broke = true;
                break;
            }
            Emit(lineStart, broke ? fitEnd : to, lines);
            if (!broke) return;
            lineStart = fitEnd;
            while (lineStart < to && IsSpace(text_[lineStart])) ++lineStart;
            // Reached when a broken word of one character is followed only by spaces; those spaces
            // must not produce an empty line.
            if (lineStart >= to) return;
        }
    }

  private:
    const std::u32string& text_;
    std::vector<int64_t> prefix_;
    int64_t maxWidth_;
};

}  // namespace

std::u32string PrepareText(const char16_t* text, size_t count, UINT format) {
    std::u32string out;
    // Each UTF-16 unit yields at most one code point, so count is an upper bound.
    out.reserve(count);
    bool prefixes = (format & DT_NOPREFIX) == 0;
    bool single = (format & DT_SINGLELINE) != 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment consumes the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // "a&&b&c" becomes "a&bc". The second '&' of a pair is skipped here, so it cannot start
        // another prefix, and a lone '&' at the very end is dropped too.
        if (prefixes && c == U'&') {
            if (i + 1 < count && text[i + 1] == u'&') {
                ++i;
            } else {
                continue;
            }
        }
        // Nothing replaces the dropped break, so "a\r\nb" becomes "ab".
        if (single && IsLineBreak(c)) continue;
        out.push_back(c);
    }
    return out;
}

std::vector<TextLine> BreakLines(const std::u32string& text, const std::vector<int>& advances,
                                 UINT format, int maxWidth) {
    std::vector<TextLine> lines;
    // The LineBreaker constructor indexes advances by text position, so the sizes must match
    // before it runs. A mismatch gives no lines, just as empty text does.
    if (text.empty() || advances.size() != text.size()) return lines;
    LineBreaker breaker(text, advances, maxWidth);
    // DT_SINGLELINE wins over DT_WORDBREAK when both are set.
    bool wrap = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineBreak(text[end])) ++end;
        breaker.Paragraph(start, end, wrap, lines);
        if (end >= text.size()) break;
        // "\r\n" is one break.
        size_t next = end + 1;
        // "a\r\n\r\nb" gives "a", an empty line and "b". In the order "\n\r" the two characters
        // count as separate breaks.
        if (text[end] == U'\r' && next < text.size() && text[next] == U'\n') ++next;
        if (next >= text.size()) break;  // a final break adds no empty line
        start = next;
    }
    return lines;
}

}  // namespace ce::gdi
