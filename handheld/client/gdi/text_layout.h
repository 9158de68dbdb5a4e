// Breaking text into lines for DrawTextW: line breaks in the text, and with DT_WORDBREAK
// breaks at spaces so that each line fits the width (a word longer than the line is broken
// where it must). Works on code points and their advances, so it needs no font.
#pragma once

#include <ce/types.h>

#include <string>
#include <vector>

namespace ce::gdi {

struct TextLine {
    size_t start = 0;   // index of the first code point
    size_t length = 0;  // code points drawn (trailing spaces of a broken line excluded)
    int width = 0;      // pixels
};

// Decodes UTF-16 (a lone surrogate becomes U+FFFD). Without DT_NOPREFIX, "&&" becomes "&"
// and a single "&" is dropped; with DT_SINGLELINE, line break characters are dropped.
std::u32string PrepareText(const char16_t* text, size_t count, UINT format);

// advances[i] is the width of text[i]; maxWidth matters only with DT_WORDBREAK.
std::vector<TextLine> BreakLines(const std::u32string& text, const std::vector<int>& advances,
                                 UINT format, int maxWidth);

}  // namespace ce::gdi
