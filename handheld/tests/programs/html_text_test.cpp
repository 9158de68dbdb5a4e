// The browser stand-in's reading of pages: HTML to title and text, page bytes to text, and the
// program arguments and the Bluetooth settings' device rows the programs show.
#include "html_text.h"
#include "bluetooth_device_rows.h"
#include "browser_page.h"
#include "command_line.h"

#include <ce/wstring.h>

#include <gtest/gtest.h>

namespace {

using handheld::programs::HtmlToText;

// Calls the text functions behind the device's programs directly, without starting a program or a
// device. The cases sit mainly in tables, an input next to the result it must give, and EXPECT
// rather than ASSERT lets a failed row print its label while the loop goes on. The tables compare
// strings as UTF-8, so a failure prints as readable text.
struct PageCase {
    const char* what;
    const char16_t* html;
    const char16_t* title;
    const char16_t* body;
};

// Block tags such as p, h2 and li start a new line but leave no empty ones, while b and i add
// nothing. Entities are decoded once, so a doubly escaped ampersand comes out escaped once. In the
// numeric row, 65 and hex 42 give A and B, 1F600 becomes a surrogate pair, and 0 and D800 each
// give U+FFFD. These strings end at their first zero, so a page that holds one needs a test of its
// own.
const PageCase kPages[] = {
    {"title and paragraphs",
     u"<html><head><meta charset=\"utf-8\"><title>Sonvane Help</title></head>"
     u"<body><h2>Help</h2><p>One tap.</p><p>Two\n   taps.</p></body></html>",
     u"Sonvane Help", u"Help\nOne tap.\nTwo taps."},
    {"entities in text and title", u"<title>A &amp; B</title><p>&lt;b&gt; &quot;x&quot; &amp;amp;",
     u"A & B", u"<b> \"x\" &amp;"},
    {"numeric entities, a code point above the first plane and a bad one",
     u"<p>&#65;&#x42;&#x1F600;&#0;&#xD800;", u"", u"AB\U0001F600\uFFFD\uFFFD"},
    {"unknown or unterminated entities stay as written", u"<p>&copy; &amp fish &#xZZ; R&D", u"",
     u"&copy; &amp fish &#xZZ; R&D"},
    {"inline tags join words, white space collapses",
     u"<p>  <b>Bluetooth</b>   switches <i>the</i>\tradio  </p>", u"",
     u"Bluetooth switches the radio"},
    {"line breaks and list items", u"<ul><li>one</li><li>two<br>three</li></ul>", u"",
     u"one\ntwo\nthree"},
    {"head text, scripts, styles and comments show nothing",
     u"<head><meta name=x>stray<style>p{color:red}</style></head>"
     u"<script>if (a < b) x = '</p>';</script><!-- hidden <p>no</p> -->shown",
     u"", u"shown"},
    {"a '>' inside a quoted attribute does not end the tag",
     u"<a href=\"x>y\" title='>'>link</a> text", u"", u"link text"},
    {"a '<' that starts no tag is text", u"<p>1 < 2 and 3 <= 4</p>", u"", u"1 < 2 and 3 <= 4"},
    {"only the first title counts, its tags are text",
     u"<title> First  <b>one</b> </title><title>Second</title>body", u"First <b>one</b>", u"body"},
    {"upper-case tags", u"<HTML><HEAD><TITLE>Caps</TITLE></HEAD><BODY><P>Yes</P></BODY>", u"Caps",
     u"Yes"},
    {"pre keeps blanks and line breaks", u"<p>a</p><pre>x  y\n  z</pre><p>b   c</p>", u"",
     u"a\nx  y\n  z\nb c"},
    {"table cells are apart", u"<table><tr><td>Name</td><td>Address</td></tr></table>", u"",
     u"Name Address"},
    {"a tag left open hides the rest", u"<p>before</p><a href=\"never", u"", u"before"},
    {"a title left open takes the rest", u"<title>Broken page", u"Broken page", u""},
    {"a comment left open hides the rest", u"seen<!-- unseen", u"", u"seen"},
    {"an empty page", u"", u"", u""},
};

TEST(HtmlToText, PagesGiveTheirTitleAndText) {
    for (const PageCase& c : kPages) {
        auto page = HtmlToText(c.html);
        EXPECT_EQ(ce::ToUtf8(page.title), ce::ToUtf8(c.title)) << c.what;
        EXPECT_EQ(ce::ToUtf8(page.body), ce::ToUtf8(c.body)) << c.what;
    }
}

TEST(HtmlToText, ZeroCharactersBecomeReplacementCharacters) {
    // The explicit length carries the view past the zeros: 7 for the opening tag, 3 for the title,
    // 8 for the closing tag and 3 for the body make 21.
    auto page = HtmlToText(std::u16string_view(u"<title>t\0t</title>a\0b", 21));
    EXPECT_EQ(page.title, u"t\uFFFDt");
    EXPECT_EQ(page.body, u"a\uFFFDb");
}

TEST(HtmlToText, ShippedHelpPageReadsAsText) {
    // The first lines of the help page that the application opens with the browser.
    auto page = HtmlToText(
        u"<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        u"charset=utf-8\">\n<title>Sonvane Help</title>\n</head>\n<body>\n<h2>Sonvane "
        u"Help</h2>\n<p>Sonvane switches the audio\nof your headset.</p>\n\n<h3>The "
        u"menu</h3>\n<ul>\n<li><b>Bluetooth</b> switches the radio.</li>\n</ul>\n</body>\n");
    EXPECT_EQ(page.title, u"Sonvane Help");
    // The title is kept apart, so the first line here comes from the h2. The line break inside the
    // paragraph turns into a blank, and those between tags add no empty lines.
    EXPECT_EQ(page.body,
              u"Sonvane Help\nSonvane switches the audio of your headset.\nThe menu\n"
              u"Bluetooth switches the radio.");
}

// The lengths given to std::string keep the zero bytes: a 2-byte mark and two 2-byte units make 6.
// With 5 bytes the second unit is only half there, and it is dropped, not replaced.
TEST(DecodePageBytes, ReadsUtf8AndMarkedUtf16) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFok", u"ok"},
        {"invalid UTF-8", "a\xFFz", u"a\uFFFDz"},
        {"UTF-16 little-endian", std::string("\xFF\xFEh\0i\0", 6), u"hi"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0h\0i", 6), u"hi"},
        {"UTF-16 with an odd last byte", std::string("\xFF\xFEh\0i", 5), u"h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ce::ToUtf8(handheld::programs::DecodePageBytes(c.bytes)), ce::ToUtf8(c.text))
            << c.what;
    }
}

// Blanks and tabs go from the ends first, then one pair of quotes, so the second case loses both.
// Quotes go only when they enclose the whole line as one pair; a lone quote has no partner and
// stays.
TEST(SingleArgument, TakesTheWholeLineWithoutBlanksOrEnclosingQuotes) {
    struct Case {
        const char16_t* line;
        const char16_t* argument;
    } cases[] = {
        {u"\\Program Files\\Sonvane\\help\\help.html",
         u"\\Program Files\\Sonvane\\help\\help.html"},
        {u"  \"\\My Documents\\a b.wav\"\t", u"\\My Documents\\a b.wav"},
        {u"\"a\" \"b\"", u"\"a\" \"b\""},  // two quoted words are not one
        {u"\"", u"\""},
        {u"\"\"", u""},
        {u"   ", u""},
        {u"cplmain.cpl,23,1", u"cplmain.cpl,23,1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ce::ToUtf8(handheld::programs::SingleArgument(c.line)), ce::ToUtf8(c.argument))
            << ce::ToUtf8(c.line);
    }
}

TEST(BluetoothDeviceRows, PairedAndInRangeDevicesWithWhatATapDoes) {
    using handheld::programs::DeviceRows;
    using handheld::programs::PageText;
    EXPECT_EQ(PageText(DeviceRows({})), u"No devices in range");
    const std::vector<ce::BluetoothDeviceSeen> devices = {
        {0x00A0C61E2F3B, u"Stereo Headset", true, true},
        {0x0012A1B2C3D4, u"Car Kit", false, true},
        {0x001122334455, u"Far Away", false, false},  // nobody sees it
        {0x00AABBCCDDEE, u"", true, false},
    };
    const auto rows = DeviceRows(devices);
    // Four devices give three rows: the one neither paired nor in range is left out, and the
    // others keep their order. A wrong count must stop the test, because the lines below index
    // into rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].paired);
    EXPECT_EQ(rows[1].address, 0x0012A1B2C3D4u);
    EXPECT_FALSE(rows[1].paired);
    // An address prints as twelve upper-case hex digits, leading zeros included; a device without
    // a name shows it alone, without parentheses.
    EXPECT_EQ(ce::ToUtf8(PageText(rows)),
              "Stereo Headset (00A0C61E2F3B): paired\n"
              "Car Kit (0012A1B2C3D4): tap to pair\n"
              "00AABBCCDDEE: paired, out of range");
}

}  // namespace
