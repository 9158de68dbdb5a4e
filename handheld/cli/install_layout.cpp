// Reading the install layout: one entry per line, each field checked before the installer
// trusts it with a path on the host or on the device.
#include "install_layout.h"

#include "command.h"

#include <ce/wstring.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <utility>

namespace handheld {
namespace {

namespace fs = std::filesystem;

// Parses the layout text into an InstallLayout and stops at the first problem. LayoutReader::Read
// goes line by line; each Line carries a cursor that NextField and Rest move forward, so fields
// have to be taken in the order they are written. ReadEntry chooses the fields by the line's first
// word, and ParseSource, ParseName and ParseFolder check them. CheckWhole then tests what no
// single line can show. After a failure the layout may be partly filled.
constexpr const char* kSpaces = " \t\r";

struct Line {
    std::string text;
    size_t at = 0;  // where the next field starts
};

// The next field of the line, or empty at its end.
std::string NextField(Line& line) {
    // The separators include the carriage return, so a file with Windows line ends yields neither
    // a stray character in a field nor an extra field.
    const size_t start = line.text.find_first_not_of(kSpaces, line.at);
    if (start == std::string::npos) {
        line.at = line.text.size();
        return {};
    }
    size_t end = line.text.find_first_of(kSpaces, start);
    if (end == std::string::npos) end = line.text.size();
    // The cursor stops on the separator: for "keys data:a.reg" the first call returns "keys" and
    // leaves at = 4, the second returns "data:a.reg" and leaves it at the end.
    line.at = end;
    return line.text.substr(start, end - start);
}

// The rest of the line, without the spaces around it.
std::string Rest(Line& line) {
    // Blanks inside the rest are kept, which lets a device folder such as "\Program Files" stand
    // unquoted as the last field.
    const size_t start = line.text.find_first_not_of(kSpaces, line.at);
    line.at = line.text.size();
    if (start == std::string::npos) return {};
    return line.text.substr(start, line.text.find_last_not_of(kSpaces) + 1 - start);
}

// A relative path that stays inside its folder: no root, no "..".
bool StaysInside(const fs::path& relative) {
    if (relative.empty() || relative.is_absolute()) return false;
    // Any ".." is refused, even in "a/../b", which would end up inside again.
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

// Serves for one reading of one file: number_ counts up from 0, and a failure leaves it at the
// line concerned.
class LayoutReader {
  public:
    LayoutReader(const fs::path& file, const fs::path& build, const fs::path& data)
        : file_(file), build_(build), data_(data) {}

    bool Read(InstallLayout& layout, std::string& error) {
        std::string text;
        if (!ReadWholeFile(file_, text)) return Fail(error, "cannot read the install layout");
        std::istringstream lines(text);
        int keys = 0;
        for (std::string raw; std::getline(lines, raw);) {
            // Counted before blank lines and comments are skipped, so that messages give the
            // line's real position in the file.
            ++number_;
            Line line{raw, 0};
            const std::string kind = NextField(line);
            // A # starts a comment only at the beginning of the first field; after an entry's
            // fields it counts as an extra field and fails.
            if (kind.empty() || kind[0] == '#') continue;
            if (!ReadEntry(kind, line, layout, keys, error)) return false;
            // Entries that end in a folder have used up the line through Rest; this catches
            // surplus fields after the others, such as a second path after needs.
            if (line.at < line.text.size() && !Rest(line).empty())
                return Fail(error, "more fields than a " + kind + " entry has");
        }
        // With 0, Fail leaves out the line number, since the checks that follow concern the whole
        // list.
        number_ = 0;
        return CheckWhole(layout, keys, error);
    }

  private:
    bool ReadEntry(const std::string& kind, Line& line, InstallLayout& layout, int& keys,
                   std::string& error) {
        if (kind == "program" || kind == "optional") {
            LayoutProgram program;
            program.required = kind == "program";
            std::string sources = NextField(line);
            // Splits at each bar, keeping the order, which decides the source used. For
            // "build:a|data:b" bar is 7 and the next start 8; the last piece runs to the end. An
            // empty piece fails in ParseSource.
            for (size_t start = 0;;) {
                const size_t bar = sources.find('|', start);
                LayoutSource source;
                if (!ParseSource(sources.substr(start, bar - start), source, error)) return false;
                program.sources.push_back(source);
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            // Each call moves the cursor, so the name has to be read before the folder; ||
            // evaluates them from left to right.
            if (!ParseName(NextField(line), program.name, error) ||
                !ParseFolder(Rest(line), program.folder, error))
                return false;
            layout.programs.push_back(std::move(program));
            return true;
        }
        if (kind == "needs") {
            LayoutSource source;
            if (!ParseSource(NextField(line), source, error)) return false;
            layout.needed.push_back(std::move(source));
            return true;
        }
        if (kind == "files") {
            LayoutFiles files;
            if (!ParseSource(NextField(line), files.source, error)) return false;
            const std::string pattern = NextField(line);
            const size_t star = pattern.find('*');
            if (star == std::string::npos || pattern.find('*', star + 1) != std::string::npos ||
                pattern.find_first_of("/\\") != std::string::npos)
                return Fail(error,
                            "the pattern '" + pattern + "' needs exactly one * and no folder");
            // "Items_*.bin" gives the prefix "Items_" and the extension ".bin"; either may be
            // empty, as the prefix is in "*.dll".
            files.prefix = pattern.substr(0, star);
            files.extension = pattern.substr(star + 1);
            if (!ParseFolder(Rest(line), files.folder, error)) return false;
            layout.files.push_back(std::move(files));
            return true;
        }
        if (kind == "artwork") {
            LayoutArtwork set;
            if (!ParseSource(NextField(line), set.source, error) ||
                !ParseName(NextField(line), set.name, error) ||
                !ParseFolder(Rest(line), set.folder, error))
                return false;
            layout.artwork.push_back(std::move(set));
            return true;
        }
        if (kind == "keys") {
            // The count goes back to Read by reference, so CheckWhole can also tell that there was
            // no keys entry.
            if (++keys > 1) return Fail(error, "a second keys entry");
            return ParseSource(NextField(line), layout.keys, error);
        }
        return Fail(error, "unknown entry '" + kind + "'");
    }

    // build:PATH or data:PATH, inside its folder.
    bool ParseSource(const std::string& field, LayoutSource& source, std::string& error) {
        // The first colon divides the field. Without one, root is empty and the field is refused
        // before colon + 1 is used.
        const size_t colon = field.find(':');
        const std::string root = colon == std::string::npos ? "" : field.substr(0, colon);
        if (root != "build" && root != "data")
            return Fail(error, "the source '" + field + "' is not build:PATH or data:PATH");
        const fs::path relative = field.substr(colon + 1);
        if (!StaysInside(relative))
            return Fail(error, "the source '" + field + "' leaves its folder");
        source.built = root == "build";
        // StaysInside has to come first: joining with an absolute path would discard build_ or
        // data_ altogether.
        source.path = (source.built ? build_ : data_) / relative;
        return true;
    }

    // A file name on the device: no folder in it.
    bool ParseName(const std::string& field, std::string& name, std::string& error) {
        // A missing field arrives as empty text, so this is also where a line that is too short is
        // caught; ParseSource and ParseFolder refuse empty text as well.
        if (field.empty() || field == "." || field == ".." ||
            field.find_first_of("/\\|") != std::string::npos)
            return Fail(error, "'" + field + "' is not a file name");
        name = field;
        return true;
    }

    // An absolute device folder: "\" and names, none of them empty or "..".
    bool ParseFolder(const std::string& field, std::u16string& folder, std::string& error) {
        // The size test comes first so that field[0] and back() have something to read; it also
        // refuses a bare "\".
        bool usable = field.size() > 1 && field[0] == '\\' && field.back() != '\\' &&
                      field.find('/') == std::string::npos &&
                      field.find("\\\\") == std::string::npos;
        // Walks the names between backslashes: "\Windows\Start Menu" gives "Windows" from 1 to 8,
        // then "Start Menu" from 9. min turns a search without a result into the end of the text.
        for (size_t start = 1; usable && start < field.size();) {
            const size_t end = std::min(field.find('\\', start), field.size());
            const std::string part = field.substr(start, end - start);
            usable = part != "." && part != "..";
            start = end + 1;
        }
        // The conversion runs only for a usable field, and text it rejects gets the same message.
        if (!usable || !ce::TryFromUtf8(field, folder))
            return Fail(error, "the device folder '" + field + "' is not a folder like \\Windows");
        return true;
    }

    bool CheckWhole(const InstallLayout& layout, int keys, std::string& error) {
        if (keys == 0) return Fail(error, "no keys entry");
        bool primset = false;
        // An optional entry of that name does not count, and the comparison is exact, including
        // case.
        for (const LayoutProgram& program : layout.programs)
            primset = primset || (program.required && program.name == kPrimsetName);
        if (!primset) return Fail(error, std::string("no program entry for ") + kPrimsetName);
        // Must precede the loop's rule that every set shares the folder of the first, as there has
        // to be a first.
        if (layout.artwork.empty()) return Fail(error, "no artwork set");
        for (const LayoutArtwork& set : layout.artwork) {
            if (set.folder != layout.artwork[0].folder)
                return Fail(error, "the artwork sets are not in one folder");
        }
        return true;
    }

    // Returns false in every case so that callers can report and leave in one statement.
    bool Fail(std::string& error, const std::string& what) const {
        error = file_.string() + (number_ > 0 ? ":" + std::to_string(number_) : "") + ": " + what;
        return false;
    }

    const fs::path file_, build_, data_;
    int number_ = 0;
};

}  // namespace

fs::path InstallLayoutFile(const fs::path& data) {
    return data / "install/layout.txt";
}

bool ReadInstallLayout(const fs::path& file, const fs::path& build, const fs::path& data,
                       InstallLayout& layout, std::string& error) {
    // Clears what the caller passed in, so entries of an earlier reading do not mix with the new
    // ones.
    layout = InstallLayout{};
    return LayoutReader(file, build, data).Read(layout, error);
}

}  // namespace handheld
