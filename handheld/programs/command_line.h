// Reading a platform program's command line. The shell passes parameters as one text and the
// device splits them at blanks, so a device path with spaces ("\Program Files\...") reaches the
// program as several words joined again with single spaces.
#pragma once

#include <string>
#include <string_view>

namespace handheld::programs {

// The one argument of a program that takes a single path or address: the whole line without
// the blanks around it, and without the quotes when the line is one quoted word.
std::u16string SingleArgument(std::u16string_view commandLine);

}  // namespace handheld::programs
