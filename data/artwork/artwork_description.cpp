// Reader of the artwork description text. One statement a line:
//   strip NNN NAME plain|group|switch     starts a numbered strip (NNN.gif), 000..049
//   picture NAME BOX                      starts a named picture drawn in a BOX × BOX design
//   skip NNN                              a number that is deliberately left without a file
//   [on:|off:] paint #RRGGBB[AA] | clear  colour of the shapes that follow in this block (in
//                                         one form only when marked)
//   [on:|off:] SHAPE NUMBERS... [POINTS]  a shape; on:/off: limit it to one form
// '#' starts a comment anywhere outside a colour.
#include "artwork_description.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace artwork {
namespace {

// Turns the description text into strips, pictures and skipped numbers, or into one error message
// with its line number. ParseArtworkDescription strips the comment from each line, splits the rest
// into words and lets the first word choose the statement. A strip or picture line opens a block
// and resets its two paints; paint lines change those, and each shape copies them as they stand at
// that moment, so the order of lines matters. The small Parse helpers check single words, while
// the syntax table and SizesValid check a finished shape. The first fault ends the parse, so no
// partial result is returned.
constexpr int kMaxStripNumber = 49;

struct ShapeSyntax {
    ShapeKind kind;
    size_t minNumbers;  // numbers before any points
    size_t maxNumbers;
    size_t minPoints;  // 0 when the shape takes no points
};

// Built on the first call and unchanged after that, so the parser can hold iterators and
// references into it. Rect is the one shape with an optional number, its fifth.
const std::map<std::string, ShapeSyntax>& ShapeSyntaxes() {
    static const std::map<std::string, ShapeSyntax> table = {
        {"circle", {ShapeKind::Circle, 3, 3, 0}},   {"ring", {ShapeKind::Ring, 4, 4, 0}},
        {"arc", {ShapeKind::Arc, 6, 6, 0}},         {"rect", {ShapeKind::Rect, 4, 5, 0}},
        {"line", {ShapeKind::Line, 5, 5, 0}},       {"polyline", {ShapeKind::Polyline, 1, 1, 2}},
        {"polygon", {ShapeKind::Polygon, 0, 0, 3}},
    };
    return table;
}

// Design coordinates are small; anything beyond this is a typing error, and infinities or
// NaN would make the pixel bounds meaningless.
constexpr float kLargestNumber = 10000;

bool ParseNumber(const std::string& token, float& out) {
    // Needed because strtof consumes nothing from an empty string, which would pass the end check
    // below as a complete number. This is also what rejects a point such as "5,".
    if (token.empty()) return false;
    char* end = nullptr;
    out = std::strtof(token.c_str(), &end);
    // The whole word must have been consumed, so "12px" fails. out may already be overwritten when
    // the result is false.
    return end == token.c_str() + token.size() && std::isfinite(out) &&
           std::abs(out) <= kLargestNumber;
}

bool ParsePoint(const std::string& token, Point& out) {
    const size_t comma = token.find(',');
    if (comma == std::string::npos) return false;
    // Splits at the first comma. "10,20,30" fails because "20,30" is not a number as a whole.
    return ParseNumber(token.substr(0, comma), out.x) &&
           ParseNumber(token.substr(comma + 1), out.y);
}

bool ParseStripNumber(const std::string& token, int& out) {
    if (token.size() != 3) return false;
    for (char c : token)
        if (c < '0' || c > '9') return false;
    // atoi reads decimal even with leading zeros, so "010" is 10. "050" has the right form but
    // fails the limit below.
    out = std::atoi(token.c_str());
    return out <= kMaxStripNumber;
}

// Reads two digits from position at without a length check; ParsePaint makes sure of the length
// first. "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
bool ParseHexByte(const std::string& s, size_t at, float& out) {
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    out = value / 255.0f;
    return true;
}

bool ParsePaint(const std::string& token, Paint& out) {
    if (token == "clear") {
        out = Paint{};
        out.clear = true;
        return true;
    }
    // Seven characters are #RRGGBB and nine are #RRGGBBAA. With seven, alpha keeps the default
    // that Paint gives it.
    if ((token.size() != 7 && token.size() != 9) || token[0] != '#') return false;
    // Filled separately, so out is left alone when a digit turns out to be bad.
    Paint p;
    if (!ParseHexByte(token, 1, p.r) || !ParseHexByte(token, 3, p.g) ||
        !ParseHexByte(token, 5, p.b))
        return false;
    if (token.size() == 9 && !ParseHexByte(token, 7, p.a)) return false;
    out = p;
    return true;
}

// Checks the sizes that would make drawing meaningless (negative radii or widths).
bool SizesValid(const Shape& s) {
    // Indexes params directly, so the count of numbers must have been checked before. An arc's
    // last number must exceed the one before it: 350 370 is accepted, 350 10 is not.
    switch (s.kind) {
        case ShapeKind::Circle:
            return s.params[2] >= 0;
        case ShapeKind::Ring:
            return s.params[2] >= 0 && s.params[3] > 0;
        case ShapeKind::Arc:
            return s.params[2] >= 0 && s.params[3] > 0 && s.params[5] > s.params[4];
        case ShapeKind::Rect:
            return s.params[2] > 0 && s.params[3] > 0 && (s.params.size() < 5 || s.params[4] >= 0);
        case ShapeKind::Line:
            return s.params[4] > 0;
        case ShapeKind::Polyline:
            return s.params[0] > 0;
        case ShapeKind::Polygon:
            return true;
    }
    // A kind without a case above is refused instead of passing unchecked.
    return false;
}

std::string StripComment(const std::string& line) {
    // A colour is written with '#', so a comment starts at a '#' that begins a word and is
    // not the argument of "paint".
    std::istringstream words(line);
    std::string result, word, previous;
    while (words >> word) {
        // For "circle 5 5 3 # dot" the result is "circle 5 5 3 ", while in "paint #FF0000 # red"
        // the first '#' word follows paint and stays.
        if (word[0] == '#' && previous != "paint") break;
        result += word + ' ';
        previous = word;
    }
    return result;
}

}  // namespace

// Returns the description, or nullopt with error set; error is not touched on success. Empty text
// gives an empty description.
std::optional<ArtworkDescription> ParseArtworkDescription(const std::string& text,
                                                          std::string& error) {
    ArtworkDescription art;
    IconDescription* current = nullptr;
    // Index 0 is the paint of the off form, index 1 that of the on form.
    Paint paint[2];
    std::set<int> numbersSeen;
    std::set<std::string> picturesSeen;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };

    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line's real
        // place in the text.
        ++lineNumber;
        // Splitting on white space also drops the '\r' of files with \r\n line ends.
        std::istringstream words(StripComment(line));
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;
        const std::string& verb = tokens[0];

        if (verb == "strip" || verb == "skip") {
            int number;
            if (tokens.size() != (verb == "strip" ? 4u : 2u) ||
                !ParseStripNumber(tokens[1], number))
                return fail(verb + " needs a number 000 to 049" +
                            (verb == "strip" ? ", a name and a kind" : ""));
            // Strips and skips share this set, so a number cannot be both drawn and skipped.
            if (!numbersSeen.insert(number).second) return fail("number used twice");
            if (verb == "skip") {
                art.skipped.push_back(number);
                // Closes the open block: a shape after a skip is an error, not an addition to the
                // strip before it.
                current = nullptr;
                continue;
            }
            IconDescription icon;
            icon.number = number;
            icon.name = tokens[2];
            if (tokens[3] == "plain")
                icon.kind = IconKind::Plain;
            else if (tokens[3] == "group")
                icon.kind = IconKind::Group;
            else if (tokens[3] == "switch")
                icon.kind = IconKind::Switch;
            else
                return fail("unknown kind " + tokens[3]);
            art.strips.push_back(icon);
            // push_back may move the elements, so the pointer is taken again after each one and is
            // used only until the next block starts.
            current = &art.strips.back();
            paint[0] = paint[1] = Paint{};
        } else if (verb == "picture") {
            IconDescription picture;
            if (tokens.size() != 3 || !ParseNumber(tokens[2], picture.box) || picture.box <= 0)
                return fail("picture needs a name and a box size");
            if (!picturesSeen.insert(tokens[1]).second) return fail("picture named twice");
            picture.name = tokens[1];
            art.pictures.push_back(picture);
            current = &art.pictures.back();
            paint[0] = paint[1] = Paint{};
        } else {
            FormFilter form = FormFilter::Both;
            size_t at = 0;
            if (verb == "on:" || verb == "off:") {
                form = verb == "on:" ? FormFilter::OnlyOn : FormFilter::OnlyOff;
                at = 1;
            }
            if (at >= tokens.size()) return fail("form marker without a statement");
            if (tokens[at] == "paint") {
                Paint p;
                if (tokens.size() != at + 2 || !ParsePaint(tokens[at + 1], p))
                    return fail("paint needs #RRGGBB, #RRGGBBAA or clear");
                // An unmarked paint sets both entries. "on: paint #FF0000" changes only paint[1],
                // and the off form keeps its colour.
                if (form != FormFilter::OnlyOn) paint[0] = p;
                if (form != FormFilter::OnlyOff) paint[1] = p;
                continue;
            }
            if (!current) return fail("shape outside a strip or picture");
            Shape shape;
            shape.form = form;
            const auto syntax = ShapeSyntaxes().find(tokens[at]);
            if (syntax == ShapeSyntaxes().end()) return fail("unknown statement " + tokens[at]);
            shape.kind = syntax->second.kind;
            shape.paint[0] = paint[0];
            shape.paint[1] = paint[1];
            // Numbers run up to the first word with a comma; from there on each word must be a
            // point. "polyline 2 0,0 10,0" gives one number and two points, while a number after
            // the points is reported as a bad point.
            for (++at; at < tokens.size() && tokens[at].find(',') == std::string::npos; ++at) {
                float v;
                if (!ParseNumber(tokens[at], v)) return fail("bad number " + tokens[at]);
                shape.params.push_back(v);
            }
            for (; at < tokens.size(); ++at) {
                Point p;
                if (!ParsePoint(tokens[at], p)) return fail("bad point " + tokens[at]);
                shape.points.push_back(p);
            }
            const ShapeSyntax& want = syntax->second;
            if (shape.params.size() < want.minNumbers || shape.params.size() > want.maxNumbers)
                return fail("wrong count of numbers for " + syntax->first);
            // Without points in its syntax a shape must have none; otherwise minPoints is a lower
            // limit with no upper one.
            if (want.minPoints == 0 ? !shape.points.empty() : shape.points.size() < want.minPoints)
                return fail("wrong count of points for " + syntax->first);
            // Must follow the count checks, since SizesValid relies on the numbers being there.
            if (!SizesValid(shape)) return fail("size out of range for " + syntax->first);
            current->shapes.push_back(shape);
        }
    }
    return art;
}

// Exact, case-sensitive match, or null if there is none. The pointer refers into art, so it is
// good only while art lives and its pictures are not changed.
const IconDescription* FindPicture(const ArtworkDescription& art, const std::string& name) {
    for (const IconDescription& p : art.pictures)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace artwork
