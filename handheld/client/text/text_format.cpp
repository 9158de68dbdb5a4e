// The run-time half of ce::Format and swprintf: walks a format already checked at compile time
// and formats each argument with {fmt}'s printf, working in UTF-16 for text so that widths and
// precisions count UTF-16 units as the handheld's printf does.
#include <ce/format.h>
#include <ce/wstring.h>

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cstring>

namespace ce::format_detail {
namespace {

bool HasFlag(const Directive& directive, char flag) {
    return std::strchr(directive.flags, flag) != nullptr;
}

// The narrow printf directive for {fmt}, without length modifiers.
std::string NarrowDirective(const Directive& directive, char conversion) {
    std::string s = "%";
    s += directive.flags;
    if (directive.width >= 0) s += std::to_string(directive.width);
    if (directive.precision >= 0) s += "." + std::to_string(directive.precision);
    s += conversion;
    return s;
}

// Pads text to the width with spaces, on the right for the '-' flag.
void AppendPadded(std::u16string& out, const Directive& directive, std::u16string_view text) {
    size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
    size_t pad = width > text.size() ? width - text.size() : 0;
    if (!HasFlag(directive, '-')) out.append(pad, u' ');
    out.append(text);
    if (HasFlag(directive, '-')) out.append(pad, u' ');
}

// The integer argument seen with the size printf would read: the argument's own size (at least
// an int, as the argument promotions give) unless h, hh or ll says otherwise.
int BitsOf(const Directive& directive, const Arg& arg) {
    if (directive.lengthBits != 0) return directive.lengthBits;
    return std::max<int>(32, arg.size * 8);
}

unsigned long long AsUnsigned(const Directive& directive, const Arg& arg) {
    int bits = BitsOf(directive, arg);
    return bits >= 64 ? arg.integer : arg.integer & ((1ULL << bits) - 1);
}

long long AsSigned(const Directive& directive, const Arg& arg) {
    int bits = BitsOf(directive, arg);
    unsigned long long v = AsUnsigned(directive, arg);
    if (bits < 64 && (v >> (bits - 1)) != 0) v |= ~((1ULL << bits) - 1);  // sign-extend
    return static_cast<long long>(v);
}

std::u16string_view WideText(const Arg& arg) {
    if (arg.length != std::u16string_view::npos) return {arg.wide, arg.length};
    return std::u16string_view(arg.wide);
}

std::u16string NarrowText(const Arg& arg) {
    if (arg.length != std::u16string_view::npos)
        return FromUtf8(std::string_view(arg.narrow, arg.length));
    return FromUtf8(arg.narrow);
}

void AppendText(std::u16string& out, const Directive& directive, const Arg& arg, bool narrow) {
    bool isNull = narrow ? arg.narrow == nullptr : arg.wide == nullptr;
    std::u16string owned;
    std::u16string_view text;
    if (isNull) {
        text = u"(null)";
    } else if (narrow) {
        owned = NarrowText(arg);
        text = owned;
    } else {
        text = WideText(arg);
    }
    if (directive.precision >= 0) text = text.substr(0, static_cast<size_t>(directive.precision));
    AppendPadded(out, directive, text);
}

void AppendOne(std::u16string& out, const Directive& directive, const Arg& arg) {
    switch (directive.conversion) {
        case u'd':
        case u'i':
            out +=
                FromUtf8(fmt::sprintf(NarrowDirective(directive, 'd'), AsSigned(directive, arg)));
            return;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            out += FromUtf8(
                fmt::sprintf(NarrowDirective(directive, static_cast<char>(directive.conversion)),
                             AsUnsigned(directive, arg)));
            return;
        case u'c':
        case u'C': {
            char16_t unit =
                static_cast<char16_t>(directive.narrow ? arg.integer & 0xFF : arg.integer & 0xFFFF);
            AppendPadded(out, directive, std::u16string_view(&unit, 1));
            return;
        }
        case u's':
            AppendText(out, directive, arg,
                       directive.narrow || arg.kind == ArgKind::NarrowPointer ||
                           arg.kind == ArgKind::NarrowObject);
            return;
        case u'S':
            AppendText(out, directive, arg, true);
            return;
        case u'p': {
            auto value = reinterpret_cast<uintptr_t>(arg.pointer);
            std::string digits = fmt::format("{:0{}X}", value, sizeof(void*) * 2);
            AppendPadded(out, directive, FromUtf8(digits));
            return;
        }
        default:  // the floating-point conversions
            out += FromUtf8(fmt::sprintf(
                NarrowDirective(directive, static_cast<char>(directive.conversion)), arg.real));
            return;
    }
}

}  // namespace

std::u16string FormatArgs(std::u16string_view fmt, const Arg* args, size_t count) noexcept {
    std::u16string out;
    try {
        size_t next = 0;
        size_t i = 0;
        while (i < fmt.size()) {
            size_t percent = fmt.find(u'%', i);
            if (percent == std::u16string_view::npos) percent = fmt.size();
            out.append(fmt.substr(i, percent - i));
            i = percent;
            if (i >= fmt.size()) break;
            if (i + 1 < fmt.size() && fmt[i + 1] == u'%') {
                out += u'%';
                i += 2;
                continue;
            }
            size_t start = i;
            Directive directive;
            // The format was checked when it was compiled; anything odd is copied as it is.
            if (!ParseDirective(fmt, i, directive) || next >= count ||
                !Accepts(directive, args[next].kind)) {
                out.append(fmt.substr(start, i - start));
                continue;
            }
            AppendOne(out, directive, args[next++]);
        }
    } catch (...) {
        // Out of memory or a refusal inside {fmt}: what was formatted so far is the result.
    }
    return out;
}

int FormatArgsInto(WCHAR* buffer, size_t count, std::u16string_view fmt, const Arg* args,
                   size_t argCount) noexcept {
    if (buffer == nullptr || count == 0) return -1;
    std::u16string text = FormatArgs(fmt, args, argCount);
    if (text.size() < count) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<int>(text.size());
    }
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count - 1), buffer);
    buffer[count - 1] = 0;
    return -1;
}

}  // namespace ce::format_detail
