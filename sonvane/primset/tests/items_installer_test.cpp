// The artwork installer on a temporary device, and the built Primset program run inside one.
#include "items_installer.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The install folder as a device path, ending in a backslash as WinMain passes it; install_ is the
// same folder seen from the host.
constexpr char16_t kInstall[] = u"\\Program Files\\Sonvane\\";

// Gives each test a device of its own: SetUp creates the install folder and points the platform
// calls at it, the helpers fill and list it from the host side, and TearDown deletes it.
class ItemsInstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one process.
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("sonvane_primset_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root_);
        install_ = root_ / "fs" / "Program Files" / "Sonvane";
        fs::create_directories(install_);
        // The root is root_ and not its fs folder: the device path \Program Files\Sonvane is found
        // under root_/fs.
        ce::SetDeviceRoot(root_.string());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Parents come first because a stream creates no folders. The unnamed stream closes at the end
    // of its statement, so the file is complete before the installer runs.
    void MakeFile(const fs::path& path, const std::string& content = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // Both artwork sets, each with pictures and a sub-folder with files of its own.
    void MakeBothSets() {
        for (const char* set : {"Items_qvga", "Items_vga"}) {
            // Both sets use the same file names, so each file holds the name of its set: after the
            // renaming only the content tells which set was kept.
            MakeFile(install_ / set / "icon.gif", set);
            MakeFile(install_ / set / "tvf.jpg", set);
            MakeFile(install_ / set / "strips" / "1.gif", set);
            MakeFile(install_ / set / "strips" / "2.gif", set);
        }
    }
    // Every file and folder below the install folder, relative to it, sorted.
    std::vector<std::string> Tree() const {
        std::vector<std::string> names;
        // The walk does not list install_ itself, so an emptied install folder gives an empty
        // list.
        for (const auto& entry : fs::recursive_directory_iterator(install_)) {
            names.push_back(fs::relative(entry.path(), install_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that cannot be opened reads as an empty string, so a comparison fails instead of
    // throwing.
    std::string Content(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_;
    fs::path install_;
};

// The sorted tree after either set has become "Items". A test that adds names must sort again,
// because Tree() returns sorted names.
const std::vector<std::string> kItemsFromSet = {
    "Items",        "Items/icon.gif", "Items/strips", "Items/strips/1.gif", "Items/strips/2.gif",
    "Items/tvf.jpg"};

TEST(HighResolutionWidth, Table) {
    // The rule is not a plain threshold: 480 is high but 481 and 799 are not, and 800 is high
    // again.
    const struct {
        int width;
        bool high;
    } cases[] = {{240, false}, {320, false}, {400, false}, {479, false}, {480, true},
                 {481, false}, {640, true},  {799, false}, {800, true},  {1024, true}};
    for (const auto& c : cases) EXPECT_EQ(IsHighResolutionWidth(c.width), c.high) << c.width;
}

TEST_F(ItemsInstallerTest, TheFittingSetBecomesItemsAndTheOtherIsDeleted) {
    const struct {
        int width;
        const char* kept;
    } cases[] = {{479, "Items_qvga"}, {480, "Items_vga"}, {640, "Items_vga"},
                 {799, "Items_qvga"}, {800, "Items_vga"}, {1024, "Items_vga"},
                 {240, "Items_qvga"}, {320, "Items_qvga"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Each round starts from an empty folder, since an "Items" left by the round before would
        // stop the renaming.
        fs::remove_all(install_);
        fs::create_directories(install_);
        MakeBothSets();
        InstallItems(kInstall, c.width);
        EXPECT_EQ(Tree(), kItemsFromSet);
        // A file in the sub-folder shows that the whole set moved, not just its top level.
        EXPECT_EQ(Content(install_ / "Items" / "strips" / "2.gif"), c.kept);
    }
}

TEST_F(ItemsInstallerTest, TheFolderMayBeGivenWithoutItsTrailingBackslash) {
    MakeBothSets();
    InstallItems(u"\\Program Files\\Sonvane", 480);
    EXPECT_EQ(Tree(), kItemsFromSet);
    EXPECT_EQ(Content(install_ / "Items" / "icon.gif"), "Items_vga");
}

TEST_F(ItemsInstallerTest, ExistingItemsStayAndTheMatchingSetKeepsItsName) {
    MakeBothSets();
    // With "Items" taken, the set for width 240 can neither be renamed nor merged into it; the VGA
    // set is deleted all the same.
    MakeFile(install_ / "Items" / "old.gif", "old");
    InstallItems(kInstall, 240);
    std::vector<std::string> expected = {"Items",
                                         "Items/old.gif",
                                         "Items_qvga",
                                         "Items_qvga/icon.gif",
                                         "Items_qvga/strips",
                                         "Items_qvga/strips/1.gif",
                                         "Items_qvga/strips/2.gif",
                                         "Items_qvga/tvf.jpg"};
    EXPECT_EQ(Tree(), expected);
}

TEST_F(ItemsInstallerTest, ASecondRunChangesNothing) {
    MakeBothSets();
    InstallItems(kInstall, 640);
    std::vector<std::string> afterFirst = Tree();
    // By now both sets are gone and "Items" exists, so the same width finds nothing to rename or
    // delete.
    InstallItems(kInstall, 640);
    EXPECT_EQ(Tree(), afterFirst);
    EXPECT_EQ(Content(install_ / "Items" / "tvf.jpg"), "Items_vga");
}

TEST_F(ItemsInstallerTest, AMissingSetStillDeletesTheOther) {
    MakeFile(install_ / "Items_qvga" / "icon.gif");
    // Width 800 asks for the absent VGA set. The other one is deleted regardless and no "Items"
    // appears, which leaves the folder empty.
    InstallItems(kInstall, 800);
    EXPECT_TRUE(Tree().empty());
}

// A folder whose name begins with "." goes to the file deletion, which refuses folders: it
// stays with its content, and so do the folders holding it.
TEST_F(ItemsInstallerTest, DotFoldersAreHandedToFileDeletionAndStay) {
    MakeBothSets();
    MakeFile(install_ / "Items_vga" / "strips" / ".cache" / "thumb.db", "t");
    // A plain file with a leading dot is deleted like the others, so it is not among the names
    // left below.
    MakeFile(install_ / "Items_vga" / ".hidden.gif", "h");
    InstallItems(kInstall, 320);
    std::vector<std::string> expected = kItemsFromSet;
    for (const char* left : {"Items_vga", "Items_vga/strips", "Items_vga/strips/.cache",
                             "Items_vga/strips/.cache/thumb.db"}) {
        expected.push_back(left);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(), expected);
}

TEST_F(ItemsInstallerTest, DeleteFolderTreeRemovesEverythingBelow) {
    MakeFile(install_ / "t" / "a" / "b" / "c" / "deep.txt");
    MakeFile(install_ / "t" / "a" / "file.txt");
    fs::create_directories(install_ / "t" / "empty");
    DeleteFolderTree(u"\\Program Files\\Sonvane\\t");
    EXPECT_TRUE(Tree().empty());
    DeleteFolderTree(u"\\Program Files\\Sonvane\\t");  // already gone: nothing happens
    // An empty or null path must do nothing; in particular it must not be taken for the device's
    // root folder.
    DeleteFolderTree(u"");
    DeleteFolderTree(nullptr);
    EXPECT_TRUE(fs::exists(install_));
}

#ifdef PRIMSET_EXE
// The built program inside a temporary device: it finds its folder from its own file and the
// width from the device profile, and always exits with 1.
TEST_F(ItemsInstallerTest, TheProgramInstallsTheSetForTheProfileWidth) {
    const struct {
        int width;
        const char* kept;
    } cases[] = {{480, "Items_vga"}, {240, "Items_qvga"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        fs::remove_all(install_);
        fs::create_directories(install_);
        MakeBothSets();
        // WinMain takes the install folder from the path of its own file, so the program has to
        // lie beside the sets.
        fs::copy_file(PRIMSET_EXE, install_ / "Primset.exe");
        std::ofstream(root_ / "device.ini")
            << "[screen]\nwidth=" << c.width << "\nheight=" << c.width * 4 / 3 << "\n";

        // The program is a separate process, so it gets the device root through its environment.
        // The quotes are needed for the space in "Program Files".
        std::string command =
            "HANDHELD_ROOT='" + root_.string() + "' '" + (install_ / "Primset.exe").string() + "'";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The exit code is 1 even when nothing was installed, so the tree and the content below
        // have to prove the result.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::vector<std::string> expected = kItemsFromSet;
        expected.push_back("Primset.exe");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tree(), expected);
        EXPECT_EQ(Content(install_ / "Items" / "icon.gif"), c.kept);
    }
}
#endif

}  // namespace
