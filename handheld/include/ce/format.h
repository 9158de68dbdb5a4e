// Printf-style formatting of UTF-16 text, checked when the program is compiled.
//
// The format must be a literal (u"..."): it is checked at compile time against the types of the
// arguments, so text from outside can never be used as a format and "%d" with a string does not
// compile. Conversions:
//   %d %i %u %o %x %X %c   any integer or enum (%c prints one UTF-16 unit)
//   %s %ls %ws             UTF-16 text: const WCHAR*, WCHAR*, WCHAR arrays, std::u16string(_view)
//   %S %hs                 single-byte text: const char*, char*, std::string(_view)
//   %f %e %g %E %G %a      floating point
//   %p                     any pointer (upper-case hexadecimal, zero-filled)
//   %%                     a percent sign
// with the flags "-+ #0", a width and a precision as printf has them (no "*"), and the length
// modifiers h, hh, l, ll, I64 and L. A null text prints "(null)". %n is not supported.
#pragma once

#include <ce/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace ce {
namespace format_detail {

enum class ArgKind : unsigned char {
    Integer,
    Float,
    WidePointer,    // const WCHAR*: may be null
    WideObject,     // WCHAR array, std::u16string, std::u16string_view
    NarrowPointer,  // const char*: may be null
    NarrowObject,   // char array, std::string, std::string_view
    Pointer,        // any other pointer
    Null,           // nullptr
    Unsupported,
};

template <class T>
consteval ArgKind KindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return ArgKind::Null;
    } else if constexpr (std::is_array_v<U>) {
        using E = std::remove_cv_t<std::remove_extent_t<U>>;
        if constexpr (std::is_same_v<E, char16_t>) return ArgKind::WideObject;
        if constexpr (std::is_same_v<E, char>) return ArgKind::NarrowObject;
        return ArgKind::Pointer;
    } else if constexpr (std::is_pointer_v<U>) {
        using E = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<E, char16_t>) return ArgKind::WidePointer;
        if constexpr (std::is_same_v<E, char>) return ArgKind::NarrowPointer;
        return ArgKind::Pointer;
    } else if constexpr (std::is_same_v<U, std::u16string> ||
                         std::is_same_v<U, std::u16string_view>) {
        return ArgKind::WideObject;
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return ArgKind::NarrowObject;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return ArgKind::Integer;
    } else if constexpr (std::is_floating_point_v<U>) {
        return ArgKind::Float;
    } else {
        return ArgKind::Unsupported;
    }
}

// Called only when a format does not fit its arguments: it is not constexpr, so reaching it
// while the format is checked at compile time is a compile error that names it.
void FormatStringDoesNotMatchItsArguments();

// One conversion of a format: flags, width, precision, length modifier and conversion letter.
struct Directive {
    char flags[6] = {};
    int width = -1;
    int precision = -1;
    int lengthBits = 0;   // 8 (hh), 16 (h), 64 (ll, I64), 0 (none or l: the argument's own size)
    bool narrow = false;  // h on s or c: single-byte text
    char16_t conversion = 0;
};

// Reads the conversion after the '%' at fmt[i]; advances i past it. False when malformed.
constexpr bool ParseDirective(std::u16string_view fmt, size_t& i, Directive& directive) {
    ++i;  // the '%'
    int flagCount = 0;
    while (i < fmt.size() && (fmt[i] == u'-' || fmt[i] == u'+' || fmt[i] == u' ' ||
                              fmt[i] == u'#' || fmt[i] == u'0')) {
        if (flagCount < 5) directive.flags[flagCount++] = static_cast<char>(fmt[i]);
        ++i;
    }
    auto number = [&](int& out) {
        out = 0;
        while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
            out = out * 10 + (fmt[i] - u'0');
            if (out > 4096) return false;  // wider than any line the handheld writes
            ++i;
        }
        return true;
    };
    if (i < fmt.size() && fmt[i] >= u'1' && fmt[i] <= u'9' && !number(directive.width))
        return false;
    if (i < fmt.size() && fmt[i] == u'.') {
        ++i;
        if (!number(directive.precision)) return false;
    }
    if (i < fmt.size() && fmt[i] == u'h') {
        ++i;
        directive.lengthBits = 16;
        directive.narrow = true;
        if (i < fmt.size() && fmt[i] == u'h') {
            ++i;
            directive.lengthBits = 8;
        }
    } else if (i < fmt.size() && (fmt[i] == u'l' || fmt[i] == u'w')) {
        ++i;
        if (i < fmt.size() && fmt[i] == u'l') {
            ++i;
            directive.lengthBits = 64;
        }
    } else if (i + 2 < fmt.size() && fmt[i] == u'I' && fmt[i + 1] == u'6' && fmt[i + 2] == u'4') {
        i += 3;
        directive.lengthBits = 64;
    } else if (i < fmt.size() && fmt[i] == u'L') {
        ++i;
    }
    if (i >= fmt.size()) return false;
    directive.conversion = fmt[i++];
    return true;
}

constexpr bool Accepts(const Directive& directive, ArgKind kind) {
    switch (directive.conversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        case u'c':
        case u'C':
            return kind == ArgKind::Integer;
        case u's':
            if (directive.narrow) {
                return kind == ArgKind::NarrowPointer || kind == ArgKind::NarrowObject ||
                       kind == ArgKind::Null;
            }
            return kind == ArgKind::WidePointer || kind == ArgKind::WideObject ||
                   kind == ArgKind::Null;
        case u'S':
            return kind == ArgKind::NarrowPointer || kind == ArgKind::NarrowObject ||
                   kind == ArgKind::Null;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            return kind == ArgKind::Float;
        case u'p':
            return kind == ArgKind::Pointer || kind == ArgKind::WidePointer ||
                   kind == ArgKind::NarrowPointer || kind == ArgKind::Null;
        default:
            return false;
    }
}

// Whether every conversion of fmt fits the next argument and every argument is used.
constexpr bool Check(std::u16string_view fmt, const ArgKind* kinds, size_t count) {
    size_t next = 0;
    for (size_t i = 0; i < fmt.size();) {
        if (fmt[i] != u'%') {
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == u'%') {
            i += 2;
            continue;
        }
        Directive directive;
        if (!ParseDirective(fmt, i, directive)) return false;
        if (next >= count || !Accepts(directive, kinds[next])) return false;
        ++next;
    }
    return next == count;
}

// One argument as the formatter sees it at run time.
struct Arg {
    ArgKind kind = ArgKind::Unsupported;
    bool isSigned = false;
    unsigned char size = 0;  // bytes of an integer argument
    unsigned long long integer = 0;
    double real = 0;
    const char16_t* wide = nullptr;
    const char* narrow = nullptr;
    const void* pointer = nullptr;
    size_t length = std::u16string_view::npos;  // of wide or narrow text; npos: zero-terminated
};

template <class T>
Arg MakeArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    Arg arg;
    arg.kind = KindOf<T>();
    if constexpr (std::is_array_v<U>) {
        using E = std::remove_cv_t<std::remove_extent_t<U>>;
        if constexpr (std::is_same_v<E, char16_t>) {
            arg.wide = value;
            arg.length = std::char_traits<char16_t>::length(value);
        } else if constexpr (std::is_same_v<E, char>) {
            arg.narrow = value;
            arg.length = std::char_traits<char>::length(value);
        } else {
            arg.pointer = value;
        }
    } else if constexpr (std::is_pointer_v<U>) {
        using E = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<E, char16_t>) arg.wide = value;
        if constexpr (std::is_same_v<E, char>) arg.narrow = value;
        arg.pointer = reinterpret_cast<const void*>(value);
    } else if constexpr (std::is_same_v<U, std::u16string> ||
                         std::is_same_v<U, std::u16string_view>) {
        arg.wide = value.data();
        arg.length = value.size();
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        arg.narrow = value.data();
        arg.length = value.size();
    } else if constexpr (std::is_enum_v<U>) {
        using I = std::underlying_type_t<U>;
        arg.isSigned = std::is_signed_v<I>;
        arg.size = sizeof(I);
        arg.integer = static_cast<unsigned long long>(static_cast<I>(value));
    } else if constexpr (std::is_integral_v<U>) {
        arg.isSigned = std::is_signed_v<U>;
        arg.size = sizeof(U);
        arg.integer = static_cast<unsigned long long>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        arg.real = static_cast<double>(value);
    }
    return arg;
}

// The formatting itself (in libce); never throws.
std::u16string FormatArgs(std::u16string_view fmt, const Arg* args, size_t count) noexcept;
int FormatArgsInto(WCHAR* buffer, size_t count, std::u16string_view fmt, const Arg* args,
                   size_t argCount) noexcept;

}  // namespace format_detail

// A format checked at compile time against the argument types A.
template <class... A>
class FormatString {
  public:
    consteval FormatString(const WCHAR* text) : text_(text) {
        constexpr format_detail::ArgKind kinds[] = {format_detail::KindOf<A>()...,
                                                    format_detail::ArgKind::Unsupported};
        if (!format_detail::Check(text_, kinds, sizeof...(A))) {
            format_detail::FormatStringDoesNotMatchItsArguments();
        }
    }
    std::u16string_view View() const { return text_; }

  private:
    std::u16string_view text_;
};

template <class... A>
std::u16string Format(FormatString<std::type_identity_t<A>...> fmt, const A&... args) {
    const format_detail::Arg list[] = {format_detail::MakeArg(args)..., format_detail::Arg{}};
    return format_detail::FormatArgs(fmt.View(), list, sizeof...(A));
}

}  // namespace ce

// Formats into buffer, which always ends with a zero. Returns the number of characters
// written, or -1 when the text was cut to fit (or count is 0).
template <class... A>
int swprintf(WCHAR* buffer, size_t count, ce::FormatString<std::type_identity_t<A>...> fmt,
             const A&... args) {
    const ce::format_detail::Arg list[] = {ce::format_detail::MakeArg(args)...,
                                           ce::format_detail::Arg{}};
    return ce::format_detail::FormatArgsInto(buffer, count, fmt.View(), list, sizeof...(A));
}
