// Arbitrary bytes as a page file of the browser stand-in: decoding (UTF-16 with its mark, else
// UTF-8) and reading the HTML never go past the text, and what comes out keeps the promises of
// HtmlToText: a title with its white space collapsed, a text that does not end with a line break,
// and the same result for the same page.
#include "browser_page.h"
#include "html_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using handheld::programs::DecodePageBytes;
using handheld::programs::HtmlText;
using handheld::programs::HtmlToText;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > handheld::programs::kMaxPageBytes) return 0;
    const std::u16string text =
        DecodePageBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const HtmlText page = HtmlToText(text);

    for (size_t i = 0; i < page.title.size(); ++i) {
        const char16_t c = page.title[i];
        Check(c != u'\n' && c != u'\r' && c != u'\t' && c != u'\f', "title keeps a line break");
        if (c == u' ') {
            Check(i != 0 && i + 1 != page.title.size(), "title starts or ends with a blank");
            Check(!IsBlank(page.title[i + 1]), "title keeps two blanks in a row");
        }
    }
    Check(page.body.empty() || page.body.back() != u'\n', "text ends with a line break");

    const HtmlText again = HtmlToText(text);
    Check(again.title == page.title && again.body == page.body, "same page, other result");
    return 0;
}
