// What the browser stand-in shows for an address: a device HTML file read and turned into its
// title and text, or a page saying that the address cannot be opened.
#pragma once

#include "html_text.h"

#include <cstddef>
#include <string>

namespace handheld::programs {

// Pages larger than this are shown up to here.
inline constexpr size_t kMaxPageBytes = 1 << 20;

// The page of `address` (a device path; no address shows an empty page). A page without a <title>
// is titled with its file name; an address that is not a readable device file gives the title
// "Browser" and the text "Cannot open ADDRESS".
HtmlText OpenBrowserPage(const std::u16string& address);

// The text of a page file's bytes: UTF-16 with a byte order mark, else UTF-8 (with or without
// its mark; invalid sequences read as U+FFFD).
std::u16string DecodePageBytes(std::string_view bytes);

}  // namespace handheld::programs
