// SingleArgument: trims the blanks and takes off one pair of enclosing quotes.
#include "command_line.h"

namespace handheld::programs {

// Narrows a view of the command line from both ends and copies only what is left; a line of
// nothing but blanks gives an empty string.
std::u16string SingleArgument(std::u16string_view commandLine) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    size_t first = 0;
    size_t last = commandLine.size();
    while (first < last && blank(commandLine[first])) ++first;
    while (last > first && blank(commandLine[last - 1])) --last;
    std::u16string_view argument = commandLine.substr(first, last - first);
    // The size check keeps a lone quote from counting as both ends.
    if (argument.size() >= 2 && argument.front() == u'"' && argument.back() == u'"' &&
        argument.substr(1, argument.size() - 2).find(u'"') == std::u16string_view::npos) {
        argument = argument.substr(1, argument.size() - 2);
    }
    return std::u16string(argument);
}

}  // namespace handheld::programs
