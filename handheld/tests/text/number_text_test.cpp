// Whole unsigned numbers from text: decimal or 0x hexadecimal, the whole word, within a limit.
#include <ce/handheld.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs ParseUnsigned over words at and just past their limit, and over malformed ones. The limit
// itself is accepted, so with a maximum of 10 the word "10" passes and "11" fails. Signs, spaces,
// trailing letters and a bare "0x" are refused.
TEST(ParseUnsigned, ReadsTheWholeWordWithinItsLimit) {
    struct Case {
        std::string text;
        uint32_t max;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", 10, true, 0},
        {"10", 10, true, 10},
        {"11", 10, false, 0},
        {"0x240404", 0xFFFFFF, true, 0x240404},
        {"0XfF", 0xFF, true, 0xFF},
        {"0x1000000", 0xFFFFFF, false, 0},
        {"4294967295", 0xFFFFFFFF, true, 0xFFFFFFFF},
        {"4294967296", 0xFFFFFFFF, false, 0},
        {"99999999999999999999999", 0xFFFFFFFF, false, 0},
        {"007", 10, true, 7},
        {"", 10, false, 0},
        {"0x", 10, false, 0},
        {"0x0x1", 10, false, 0},
        {"-1", 10, false, 0},
        {"+1", 10, false, 0},
        {" 1", 10, false, 0},
        {"1 ", 10, false, 0},
        {"1a", 0xFFFF, false, 0},
        {"0x1g", 0xFFFF, false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so finding it after a refusal shows that the output was left
        // untouched; the value column of refused rows is not used.
        uint32_t value = 12345;
        EXPECT_EQ(ce::ParseUnsigned(c.text, c.max, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << '"' << c.text << '"';
    }
}

}  // namespace
