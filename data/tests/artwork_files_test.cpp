// The generated artwork sets: strip geometry, grey masks, and the picture behind every index
// the menu uses and every file the Today item opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "picture_reader.h"

namespace {

namespace fs = std::filesystem;
using datatest::Picture;

struct ArtworkSet {
    const char* folder;
    int scale;
};

std::string SetPath(const ArtworkSet& set) {
    return std::string(SONVANE_BINARY_DIR) + "/data/artwork/" + set.folder;
}

std::string StripName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.gif", n);
    return name;
}

// The grid's artwork list: the files 000.gif to 049.gif that exist, in number order; an
// index is the rank among them.
std::vector<std::string> GridArtworkList(const std::string& folder) {
    std::vector<std::string> files;
    for (int n = 0; n < 50; ++n)
        if (fs::exists(folder + "/" + StripName(n))) files.push_back(StripName(n));
    return files;
}

// What each picture index of the menu stands for (groups, fixed items, settings items,
// headset groups and services, the placeholder group).
const std::map<int, std::string>& MenuPictures() {
    static const std::map<int, std::string> table = {
        {0, "bluetooth"},
        {4, "bluetooth_settings"},
        {6, "stereo_headset"},
        {7, "stereo_headset_away"},
        {8, "handsfree_headset"},
        {9, "handsfree_headset_away"},
        {10, "settings"},
        {11, "help_group"},
        {12, "bluetooth_power"},
        {13, "ring_tone"},
        {14, "resume_after_call"},
        {15, "today_key"},
        {16, "auto_speakerphone"},
        {17, "auto_answer"},
        {18, "auto_reject"},
        {19, "sms_reply"},
        {20, "auto_bluetooth"},
        {21, "auto_start_program"},
        {22, "today_item"},
        {23, "animations"},
        {24, "voice_command"},
        {25, "notifications"},
        {26, "restore_defaults"},
        {27, "help"},
        {28, "about"},
        {30, "no_device"},
    };
    return table;
}

// The strips the Today item opens by file name, and what it shows them for.
const std::map<std::string, std::string>& TodayPictures() {
    static const std::map<std::string, std::string> table = {
        {"005.gif", "back"},
        {"007.gif", "stereo_headset"},
        {"008.gif", "stereo_headset_away"},
        {"009.gif", "handsfree_headset"},
        {"010.gif", "handsfree_headset_away"},
        {"011.gif", "settings"},
    };
    return table;
}

// Indexes whose items show settings byte or radio state as pair 0 / pair 1.
const std::vector<int>& SwitchIndexes() {
    static const std::vector<int> indexes = {12, 13, 14, 15, 16, 17, 18,
                                             19, 20, 21, 22, 23, 24, 25};
    return indexes;
}

bool FrameIsGrey(const Picture& p, int frame, int size) {
    for (int y = 0; y < size; ++y)
        for (int x = frame * size; x < (frame + 1) * size; ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[0] != c[1] || c[1] != c[2]) return false;
        }
    return true;
}

// Share of a mask frame that is opaque, 0..1.
double MaskCoverage(const Picture& p, int frame, int size) {
    double sum = 0;
    for (int y = 0; y < size; ++y)
        for (int x = frame * size; x < (frame + 1) * size; ++x) sum += p.at(x, y)[0] / 255.0;
    return sum / (size * size);
}

bool FramesEqual(const Picture& p, int a, int b, int size) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c)
                if (p.at(a * size + x, y)[c] != p.at(b * size + x, y)[c]) return false;
    return true;
}

class ArtworkSetTest : public testing::TestWithParam<ArtworkSet> {
  protected:
    std::string folder = SetPath(GetParam());
    int frame = 48 * GetParam().scale;
    std::optional<Picture> Strip(const std::string& name) {
        return datatest::ReadGif(folder + "/" + name);
    }
};

TEST_P(ArtworkSetTest, EveryStripHasPairedFramesAndGreyMasks) {
    const std::vector<std::string> files = GridArtworkList(folder);
    ASSERT_GE(files.size(), 31u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const auto strip = Strip(name);
        ASSERT_TRUE(strip) << "does not decode";
        EXPECT_EQ(strip->height, frame);
        EXPECT_EQ(strip->width % (2 * frame), 0);
        EXPECT_EQ(strip->width, 4 * frame);  // pair 0 and pair 1
        EXPECT_TRUE(FrameIsGrey(*strip, 1, frame));
        EXPECT_TRUE(FrameIsGrey(*strip, 3, frame));
        EXPECT_FALSE(strip->comment.empty()) << "the picture does not say what it shows";
    }
}

TEST_P(ArtworkSetTest, MenuIndexesShowWhatTheyStandFor) {
    const std::vector<std::string> files = GridArtworkList(folder);
    for (const auto& [index, meaning] : MenuPictures()) {
        SCOPED_TRACE("index " + std::to_string(index));
        ASSERT_LT(size_t(index), files.size());
        const auto strip = Strip(files[index]);
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->comment, meaning) << files[index];
        // Both forms are drawn, with soft (anti-aliased) mask edges.
        for (int maskFrame : {1, 3}) {
            EXPECT_GT(MaskCoverage(*strip, maskFrame, frame), 0.1);
            bool partial = false;
            for (int y = 0; y < frame && !partial; ++y)
                for (int x = 0; x < frame && !partial; ++x) {
                    const int a = strip->at(maskFrame * frame + x, y)[0];
                    partial = a > 0 && a < 255;
                }
            EXPECT_TRUE(partial) << "mask " << maskFrame << " has hard edges only";
        }
    }
}

TEST_P(ArtworkSetTest, TodayItemFilesMatchTheMenuPictures) {
    // The Today item opens strips by file name; they must show the same thing as the menu's
    // index for the same headset state.
    for (const auto& [file, meaning] : TodayPictures()) {
        const auto strip = Strip(file);
        ASSERT_TRUE(strip) << file;
        EXPECT_EQ(strip->comment, meaning) << file;
    }
}

TEST_P(ArtworkSetTest, SwitchItemsShowDistinctOnAndOffForms) {
    const std::vector<std::string> files = GridArtworkList(folder);
    for (int index : SwitchIndexes()) {
        const auto strip = Strip(files.at(index));
        ASSERT_TRUE(strip);
        EXPECT_FALSE(FramesEqual(*strip, 0, 2, frame)) << files[index];
    }
    // Groups get a highlighted form that differs from the normal one.
    for (int index : {0, 6, 10, 11}) {
        const auto strip = Strip(files.at(index));
        ASSERT_TRUE(strip);
        EXPECT_FALSE(FramesEqual(*strip, 0, 2, frame)) << files[index];
    }
}

TEST_P(ArtworkSetTest, ProductIconIsPictureAboveMask) {
    const auto icon = datatest::ReadGif(folder + "/icon.gif");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 20 * GetParam().scale);
    EXPECT_EQ(icon->height, 2 * icon->width);
    const int size = icon->width;
    bool grey = true;
    double coverage = 0;
    for (int y = size; y < 2 * size; ++y)
        for (int x = 0; x < size; ++x) {
            const unsigned char* c = icon->at(x, y);
            grey = grey && c[0] == c[1] && c[1] == c[2];
            coverage += c[0] / 255.0;
        }
    EXPECT_TRUE(grey);
    EXPECT_GT(coverage / (size * size), 0.5);
}

TEST_P(ArtworkSetTest, FileBrowserPicturesSitOnGreen) {
    const auto tvf = datatest::ReadJpeg(folder + "/tvf.jpg");
    ASSERT_TRUE(tvf);
    const int cell = 22 * GetParam().scale;
    EXPECT_EQ(tvf->width, 3 * cell);
    EXPECT_EQ(tvf->height, cell);
    // The tree view takes exactly (0, 255, 0) as transparent, so the background must come
    // back from the decoder as pure green, not merely close to it.
    auto pureGreen = [](const unsigned char* c) { return c[0] == 0 && c[1] == 255 && c[2] == 0; };
    auto nearGreen = [](const unsigned char* c) { return c[0] <= 16 && c[1] >= 239 && c[2] <= 16; };
    // Around the pictures: the transparent green, or the tree's white in a block that holds
    // part of a picture.
    auto white = [](const unsigned char* c) { return c[0] >= 250 && c[1] >= 250 && c[2] >= 250; };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        for (const unsigned char* corner :
             {tvf->at(i * cell, 0), tvf->at(i * cell + cell - 1, cell - 1)}) {
            EXPECT_TRUE(pureGreen(corner) || white(corner));
        }
        EXPECT_FALSE(nearGreen(tvf->at(i * cell + cell / 2, cell * 3 / 4)));
    }
    // Each 8 x 8 block of the file (the blocks in which JPEG codes its pixels) is either
    // transparent green throughout or holds no green at all: no speck of near-green shows
    // around the pictures.
    constexpr int kBlock = 8;
    int greenBlocks = 0;
    for (int top = 0; top < tvf->height; top += kBlock) {
        for (int left = 0; left < tvf->width; left += kBlock) {
            int pure = 0, near = 0, all = 0;
            for (int y = top; y < std::min(top + kBlock, tvf->height); ++y) {
                for (int x = left; x < std::min(left + kBlock, tvf->width); ++x, ++all) {
                    pure += pureGreen(tvf->at(x, y));
                    near += nearGreen(tvf->at(x, y));
                }
            }
            EXPECT_TRUE(pure == all || near == 0)
                << "block at " << left << "," << top << ": " << pure << " pure green, "
                << near - pure << " off-green of " << all;
            greenBlocks += pure == all;
        }
    }
    EXPECT_GT(greenBlocks, 0) << "no transparent green left";
}

INSTANTIATE_TEST_SUITE_P(Sets, ArtworkSetTest,
                         testing::Values(ArtworkSet{"Items_qvga", 1}, ArtworkSet{"Items_vga", 2}),
                         [](const auto& info) { return std::string(info.param.folder); });

TEST(ArtworkSets, BothSetsHoldTheSamePictures) {
    const std::string qvga = SetPath({"Items_qvga", 1}), vga = SetPath({"Items_vga", 2});
    const std::vector<std::string> files = GridArtworkList(qvga);
    ASSERT_EQ(files, GridArtworkList(vga));
    for (const std::string& name : files) {
        const auto small = datatest::ReadGif(qvga + "/" + name);
        const auto large = datatest::ReadGif(vga + "/" + name);
        ASSERT_TRUE(small && large) << name;
        EXPECT_EQ(small->comment, large->comment) << name;
    }
}

}  // namespace
