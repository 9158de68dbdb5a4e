// The string literals of C++ source text, with comments left out: what a program can really
// look up, as opposed to keys that a comment only mentions.
#pragma once

#include <string>
#include <vector>

namespace codeliterals {

struct Literal {
    std::string prefix;  // "", "u", "L", "u8", "R", "uR", ...
    std::string text;    // as written between the quotes (escapes kept)
    int line;            // 1-based
};

inline bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every string literal of source, in order. Comments, character literals and identifiers are
// skipped; a raw string runs to its own closing delimiter.
inline std::vector<Literal> StringLiterals(const std::string& source) {
    std::vector<Literal> literals;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    auto advanceTo = [&](size_t end) {
        for (; i < end && i < n; ++i)
            if (source[i] == '\n') ++line;
    };
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            const size_t end = source.find('\n', i);
            advanceTo(end == std::string::npos ? n : end);
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            advanceTo(end == std::string::npos ? n : end + 2);
        } else if (c == '\'') {
            // A character literal ('"' must not open a string); a digit separator (1'000) is
            // preceded by a digit and is skipped as one character.
            if (i > 0 && source[i - 1] >= '0' && source[i - 1] <= '9') {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < n && source[j] != '\'' && source[j] != '\n') j += source[j] == '\\' ? 2 : 1;
            advanceTo(j + 1);
        } else if (IsIdentifierChar(c)) {
            size_t j = i;
            while (j < n && IsIdentifierChar(source[j])) ++j;
            const std::string word = source.substr(i, j - i);
            const bool stringPrefix = word == "u" || word == "U" || word == "L" || word == "u8" ||
                                      word == "R" || word == "uR" || word == "UR" || word == "LR" ||
                                      word == "u8R";
            if (stringPrefix && j < n && source[j] == '"') {
                const int startLine = line;
                if (word.back() == 'R') {
                    const size_t open = source.find('(', j);
                    if (open == std::string::npos) return literals;
                    const std::string close = ")" + source.substr(j + 1, open - j - 1) + "\"";
                    const size_t end = source.find(close, open);
                    if (end == std::string::npos) return literals;
                    literals.push_back({word, source.substr(open + 1, end - open - 1), startLine});
                    advanceTo(end + close.size());
                } else {
                    size_t k = j + 1;
                    while (k < n && source[k] != '"' && source[k] != '\n')
                        k += source[k] == '\\' ? 2 : 1;
                    literals.push_back({word, source.substr(j + 1, k - j - 1), startLine});
                    advanceTo(k + 1);
                }
            } else {
                i = j;
            }
        } else if (c == '"') {
            size_t k = i + 1;
            while (k < n && source[k] != '"' && source[k] != '\n') k += source[k] == '\\' ? 2 : 1;
            literals.push_back({"", source.substr(i + 1, k - i - 1), line});
            advanceTo(k + 1);
        } else {
            ++i;
        }
    }
    return literals;
}

}  // namespace codeliterals
