// From the bytes of a ".reg" file to the UTF-8 text the reader parses.
//
// A byte order mark decides the encoding: UTF-16LE (the registry editor saves its version 5
// files so) or UTF-8. Without one, text that is valid UTF-8 throughout is read as UTF-8 (what
// the handheld's own export and hand-written files hold); any other text is single-byte text in
// the system code page, as the registry editor reads REGEDIT4 files. A DOS end-of-file mark
// (0x1A) with nothing but line ends and blanks after it is dropped.
#pragma once

#include <string>

namespace ce::registry {

// False with "line N: ..." naming the byte or character that cannot be read.
bool DecodeRegText(const std::string& bytes, std::string& utf8, std::string& error);

}  // namespace ce::registry
