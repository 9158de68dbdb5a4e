// The install layout is data: `handheld install` lays what data/install/layout.txt lists where it
// says, and refuses a layout it cannot trust, naming the line, before anything is written.
#include "install_fixture.h"

#include <algorithm>

namespace installtest {
namespace {

// A data folder of its own (the repository's strings, help pages and install keys) whose layout
// each test writes.
class LayoutData : public InstallTest {
  protected:
    // The layout is kept in memory as the base text that each test edits. A failed ASSERT in the
    // base SetUp returns only from that function, so the failure has to be asked for before going
    // on.
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(data_ / "install");
        // These folders are links to the real ones, while install is a real folder of the test's
        // own, so writing layout.txt there leaves the repository's layout alone.
        for (const char* folder : {"strings", "help", "registry"})
            fs::create_directory_symlink(kData / folder, data_ / folder);
        layout_ = ReadFile(kData / "install/layout.txt");
        ASSERT_FALSE(layout_.empty());
    }

    Result InstallWithLayout(const std::string& text) {
        WriteFile(data_ / "install/layout.txt", text);
        return handheldtest::RunHandheld(root_, work_, {"install"},
                                         "HANDHELD_DATA_DIR=" + Quote(data_.string()));
    }

    // work_ belongs to the base class and is therefore already initialised here.
    fs::path data_ = work_ / "data";
    std::string layout_;
};

TEST_F(LayoutData, LaysWhatTheLayoutListsWhereItSays) {
    CreateDevice("qvga");
    // The added entry needs the layout to end in a newline, or it would run on from the last line.
    // Its pattern takes about.html and must leave help.html out.
    const Result result =
        InstallWithLayout(layout_ + "files data:help about.* \\Program Files\\Sonvane\\manual\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(Installed("manual/about.html")), ReadFile(kData / "help/about.html"));
    EXPECT_FALSE(fs::exists(Installed("manual/help.html")));
    // The command prints JSON, so each backslash of a device path appears doubled in the output
    // and four times in this literal.
    EXPECT_NE(result.out.find("\"\\\\Program Files\\\\Sonvane\\\\manual\\\\about.html\""),
              std::string::npos)
        << result.out;
}

TEST_F(LayoutData, RefusesALayoutItCannotTrustAndWritesNothing) {
    CreateDevice("qvga");
    // This must match layout.txt character for character, column spacing included. The asserts
    // below fail at once when the file has been realigned.
    const std::string mainLine =
        "program  build:sonvane/main/main.exe                  main.exe       \\Program "
        "Files\\Sonvane";
    const std::string keysLine = "keys     data:registry/install.reg";
    ASSERT_NE(layout_.find(mainLine), std::string::npos);
    ASSERT_NE(layout_.find(keysLine), std::string::npos);
    // from may be just a fragment of a line, and its first occurrence is replaced in a fresh copy
    // of the layout. named is false where the complaint concerns the layout as a whole, such as an
    // entry that is absent, so no line number is expected.
    const struct {
        std::string from, to;  // the line changed
        const char* message;
        bool named;  // the message names the changed line
    } cases[] = {
        {mainLine, "copy build:sonvane/main/main.exe main.exe \\Windows", "unknown entry 'copy'",
         true},
        {mainLine, "program build:../../etc/passwd main.exe \\Windows", "leaves its folder", true},
        {mainLine, "program /etc/passwd main.exe \\Windows", "is not build:PATH or data:PATH",
         true},
        {mainLine, "program build:/etc/passwd main.exe \\Windows", "leaves its folder", true},
        {mainLine, "program build:sonvane/main/main.exe main.exe Windows", "is not a folder like",
         true},
        {mainLine, "program build:sonvane/main/main.exe main.exe \\Windows\\..\\..",
         "is not a folder like", true},
        {mainLine, "program build:sonvane/main/main.exe main.exe", "is not a folder like", true},
        {mainLine, "program build:sonvane/main/main.exe ..\\main.exe \\Windows",
         "is not a file name", true},
        {mainLine, "files data:help *.* \\Windows", "needs exactly one *", true},
        {mainLine, "needs build:sonvane/main/main.exe \\Windows", "more fields than a needs entry",
         true},
        {keysLine, "", "no keys entry", false},
        {keysLine, keysLine + "\n" + keysLine, "a second keys entry", true},
        {"Primset.exe \\Program", "Primset \\Program", "no program entry for Primset.exe", false},
        {"Items_vga      \\Program Files\\Sonvane", "Items_vga \\Windows",
         "the artwork sets are not in one folder", false},
    };
    const std::string layoutFile = (data_ / "install/layout.txt").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = layout_;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // A second keys entry is the line after the first.
        const int line = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1 +
                         (c.to.find('\n') != std::string::npos ? 1 : 0);
        const Result result = InstallWithLayout(text);
        EXPECT_EQ(result.exitCode, 2);
        // The expected place reads PATH:LINE: for a named line and PATH: otherwise.
        const std::string where = layoutFile + (c.named ? ":" + std::to_string(line) : "") + ": ";
        const size_t named = result.err.find(where);
        EXPECT_NE(named, std::string::npos) << result.err;
        // The search starts at the place found above, so the message has to follow it. If the
        // place was not found, this fails as well.
        EXPECT_NE(result.err.find(c.message, named), std::string::npos) << result.err;
        // The empty name gives the install folder itself. The cases share one device, so a folder
        // written by one case would make the later ones fail too.
        EXPECT_FALSE(fs::exists(Installed(""))) << "the device was written to";
    }

    // The command is run directly here because InstallWithLayout would write the file again.
    fs::remove(data_ / "install/layout.txt");
    const Result missing = handheldtest::RunHandheld(root_, work_, {"install"},
                                                     "HANDHELD_DATA_DIR=" + Quote(data_.string()));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find(layoutFile + ": cannot read the install layout"), std::string::npos)
        << missing.err;
}

}  // namespace
}  // namespace installtest
