// Draws the two artwork sets from the description file:
//   make_artwork icons.txt OUTPUT-FOLDER
// writes OUTPUT-FOLDER/Items_qvga (48-pixel frames) and OUTPUT-FOLDER/Items_vga (96-pixel
// frames), each holding the numbered strips 000.gif to 049.gif (except the numbers the
// description skips), "icon.gif" and "tvf.jpg".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "artwork_description.h"
#include "gif_writer.h"
#include "jpeg_writer.h"
#include "strip_builder.h"

namespace {

namespace fs = std::filesystem;
using artwork::IconDescription;

// Turns one parsed description into two folders of pictures that differ only in scale. main reads
// and parses the text once, then runs WriteSet for each entry of kSets. WriteSet writes the
// strips, then the product icon, then the file-browser picture, and gives up at the first error.
// Files written before an error stay on disk.
constexpr int kStripCount = 50;
constexpr int kBaseFrame = 48;   // strip frame at scale 1
constexpr int kBaseIcon = 20;    // product icon at scale 1
constexpr int kBaseFolder = 22;  // file-browser picture at scale 1

struct ArtworkSet {
    const char* folder;
    int scale;
};
// The scale multiplies all three base sizes: at scale 2 frames are 96 pixels, the product icon 40
// and a file-browser picture 44.
constexpr ArtworkSet kSets[] = {{"Items_qvga", 1}, {"Items_vga", 2}};

std::string StripFileName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.gif", number);
    return name;
}

// Fills one folder, creating it if needed and replacing files of the same name. On false, error
// holds the reason for main to print.
bool WriteSet(const artwork::ArtworkDescription& art, const fs::path& folder, int scale,
              std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // May be null, which matters only if a number that is not skipped has no strip of its own.
    const IconDescription* spare = artwork::FindPicture(art, "spare");
    for (int n = 0; n < kStripCount; ++n) {
        const fs::path path = folder / StripFileName(n);
        if (std::find(art.skipped.begin(), art.skipped.end(), n) != art.skipped.end()) {
            fs::remove(path, ec);  // a file left from an earlier layout would shift the indexes
            continue;
        }
        // The spare picture stands in for a number without a strip. The loop does not stop at a
        // match, so if a number is described twice the later entry wins.
        const IconDescription* icon = spare;
        for (const IconDescription& s : art.strips)
            if (s.number == n) icon = &s;
        if (!icon) {
            error = "no strip " + StripFileName(n) + " and no spare picture";
            return false;
        }
        if (!artwork::WriteGif(path.string(), artwork::BuildStrip(*icon, kBaseFrame * scale),
                               icon->name, error))
            return false;
    }

    const IconDescription* product = artwork::FindPicture(art, "product");
    if (!product) {
        error = "no picture named product";
        return false;
    }
    if (!artwork::WriteGif((folder / "icon.gif").string(),
                           artwork::BuildPictureOverMask(*product, kBaseIcon * scale), "product",
                           error))
        return false;

    // The order here fixes the cells from left to right: at scale 1 folder_open starts at x = 0,
    // folder_closed at 22 and file at 44.
    std::vector<const IconDescription*> browser;
    for (const char* name : {"folder_open", "folder_closed", "file"}) {
        browser.push_back(artwork::FindPicture(art, name));
        // BuildPicturesOnGreen dereferences each pointer, so a missing picture has to be caught
        // here.
        if (!browser.back()) {
            error = std::string("no picture named ") + name;
            return false;
        }
    }
    return artwork::WriteJpeg((folder / "tvf.jpg").string(),
                              artwork::BuildPicturesOnGreen(browser, kBaseFolder * scale), error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DESCRIPTION OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    // Binary mode hands the parser the bytes as stored, without newline translation.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const auto art = artwork::ParseArtworkDescription(text.str(), error);
    if (!art) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The sets are written in turn, so an error in the second leaves the first complete.
    for (const ArtworkSet& set : kSets) {
        if (!WriteSet(*art, fs::path(argv[2]) / set.folder, set.scale, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
