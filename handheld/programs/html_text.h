// The browser stand-in's reading of an HTML page: its <title> and its text with the tags taken
// out, the common character entities decoded and the white space laid out as a browser would.
#pragma once

#include <string>
#include <string_view>

namespace handheld::programs {

struct HtmlText {
    std::u16string title;  // the first <title>, white space collapsed; empty when there is none
    std::u16string body;   // the visible text; lines end with '\n', none at the very end
};

// Never fails: broken markup (a tag or comment left open, an unknown entity) leaves the text
// that can be read and shows what cannot be understood as it is written.
HtmlText HtmlToText(std::u16string_view html);

}  // namespace handheld::programs
