// The file browser: the filter rule, folders read when opened and forgotten when closed, an empty
// folder losing its expander, selection and OK, double Return under an injected clock, Cancel,
// the page without pictures, and the items that open it.
#include "main_fixture.h"

#include "file_browser_page.h"
#include "file_filter.h"
#include "page_frame.h"
#include "settings_commands.h"
#include "shell_events.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include "automation/automation_client.h"

#include <cstring>
#include <filesystem>

using namespace maintest;

namespace {

// ---- filter rule --------------------------------------------------------------------------------

struct FilterCase {
    const char16_t* name;
    // Endings are spelled backwards here and parted by a bar: "exe.|knl." stands for .exe and
    // .lnk.
    const char16_t* filter;
    // What PassesFilter must answer for the pair.
    bool passes;
};

// The ending of a name is reversed and looked up as a substring of the filter. "setup.exe" gives
// "exe.", which stands at the start of "exe.|knl.", while "x.exe2" gives "2exe", which occurs
// nowhere in it. "*." lets the text file through although "txt." is not part of it; "*.*" gets no
// such treatment, and an empty name fails.
TEST(FileFilter, ReversedEndingMustOccurInTheFilter) {
    // clang-format off
    const FilterCase cases[] = {
        {u"setup.exe", u"exe.|knl.", true},
        {u"Tool.lnk", u"exe.|knl.", true},
        {u"SETUP.EXE", u"exe.|knl.", false},  // letters compare with case
        {u"notes.txt", u"exe.|knl.", false},
        {u"x.exe2", u"exe.|knl.", false},
        {u"exe", u"exe.|knl.", true},         // short names: the whole name reversed
        {u"ex", u"exe.|knl.", true},          // "xe" occurs in "exe."
        {u"ab", u"exe.|knl.", false},
        {u"Folder", u"exe.|knl.", false},
        {u"anything.txt", u"*.", true},
        {u"anything.txt", u"*.*", false},
        {u"", u"exe.|knl.", false},
    };
    // clang-format on
    for (const FilterCase& c : cases) {
        // The names are UTF-16, so they are converted to UTF-8 to be readable in the failure
        // message.
        EXPECT_EQ(PassesFilter(c.name, c.filter), c.passes)
            << ce::ToUtf8(c.name) << " with " << ce::ToUtf8(c.filter);
    }
}

// ---- the page -----------------------------------------------------------------------------------

HWND Tree() {
    // Relies on the page having given the focus to its tree, so the helpers built on this work
    // inside an OnPage step and not after the page has closed.
    return GetFocus();
}

HWND Page() {
    // The page is the window in front while its step runs. A test that must ask about the page
    // after a command may have closed it takes the handle beforehand.
    return GetForegroundWindow();
}

HTREEITEM Next(HTREEITEM item, UINT how) {
    // `how` is a TVGN_ code that says which relative of `item` is wanted; a null item goes with
    // TVGN_ROOT. The answer is null at the end of a chain, which is what ends the loops below.
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(Tree(), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::u16string TextOf(HTREEITEM item) {
    // Zeroed first, so a query that fills in nothing yields an empty string.
    WCHAR text[FILE_BROWSER_PATH_CHARS] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = FILE_BROWSER_PATH_CHARS;
    SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    return text;
}

TVITEMW Details(HTREEITEM item) {
    TVITEMW query{};
    // Asks for the expander flag (cChildren) and both picture indexes, the parts the page changes
    // as folders open and close.
    query.mask = TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    query.hItem = item;
    SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    return query;
}

// Takes the first child and then follows the siblings, so the names come in the tree's own order
// and expectations can compare order as well as content. One level only: grandchildren are not
// visited.
std::vector<std::u16string> Children(HTREEITEM item) {
    std::vector<std::u16string> names;
    for (HTREEITEM child = Next(item, TVGN_CHILD); child != nullptr;
         child = Next(child, TVGN_NEXT)) {
        names.push_back(TextOf(child));
    }
    return names;
}

HTREEITEM Child(HTREEITEM item, const std::u16string& name) {
    for (HTREEITEM child = Next(item, TVGN_CHILD); child != nullptr;
         child = Next(child, TVGN_NEXT)) {
        // The name must match exactly, case included.
        if (TextOf(child) == name) return child;
    }
    // Records the failure without leaving the step, which can then still reach the command that
    // closes the page.
    ADD_FAILURE() << "no child " << ce::ToUtf8(name);
    return nullptr;
}

HTREEITEM Root() {
    return Next(nullptr, TVGN_ROOT);
}

// The tree's notifications, as the tree sends them to the page.
LRESULT Notify(UINT code, HTREEITEM item, UINT action = 0) {
    // Built by hand and sent straight to the page, so a test decides which notices arrive and
    // when. Only the item handle is filled in, as the page gets no text or state with it. `action`
    // matters for the expanding and expanded notices, where it tells opening from closing.
    NMTREEVIEWW view{};
    view.hdr.hwndFrom = Tree();
    view.hdr.idFrom = FILE_BROWSER_TREE_ID;
    view.hdr.code = code;
    view.action = action;
    view.itemNew.hItem = item;
    // SendMessageW returns after the page has handled the notice, so the caller can look at the
    // tree right away.
    return SendMessageW(Page(), WM_NOTIFY, FILE_BROWSER_TREE_ID, reinterpret_cast<LPARAM>(&view));
}

// Sends the pair of notices a tree sends around an expansion. FALSE to the first one means the
// page allows it; the folder has been read when both are done. Returns the item so that calls can
// be nested, as in Children(Expand(item)). The tree itself is not told to show the item open.
HTREEITEM Expand(HTREEITEM item) {
    EXPECT_EQ(Notify(TVN_ITEMEXPANDINGW, item, TVE_EXPAND), FALSE);
    Notify(TVN_ITEMEXPANDEDW, item, TVE_EXPAND);
    return item;
}

// The same pair of notices with the closing action, after which the page is expected to have
// dropped the folder's children.
void Collapse(HTREEITEM item) {
    Notify(TVN_ITEMEXPANDINGW, item, TVE_COLLAPSE);
    Notify(TVN_ITEMEXPANDEDW, item, TVE_COLLAPSE);
}

// Sends the notice alone; this call does not itself move the tree's own selection.
void Select(HTREEITEM item) {
    Notify(TVN_SELCHANGEDW, item);
}

void Choose(UINT command) {
    // The upper half of wParam is 0 and there is no control handle, the form a menu command has.
    SendMessageW(Page(), WM_COMMAND, command, 0);
}

// A device with a small folder tree and the page's picture strip, plus Run, which shows the page
// and collects what it returned. A test first queues its step with OnPage and then calls Run: the
// page is modal, so the step has to be waiting before it opens.
class FileBrowser : public MainTest {
  protected:
    void SetUp() override {
        MainTest::SetUp();
        const std::filesystem::path strip =
            std::filesystem::path(SONVANE_BINARY_DIR) / "data/artwork/Items_qvga/tvf.jpg";
        // The strip comes from the build folder. Without it most pages here would have no tree, so
        // the test stops with the path instead of failing later in a step.
        ASSERT_TRUE(std::filesystem::exists(strip)) << strip;
        std::filesystem::path items = Host(u"\\Program Files\\Sonvane\\Items");
        std::filesystem::create_directories(items);
        std::filesystem::copy_file(strip, items / "tvf.jpg");
        // Two names match the filter "exe.|knl.", one fails by its capitals, one by its ending,
        // and one lies a level deeper.
        for (const char* file : {"Apps/setup.exe", "Apps/SETUP2.EXE", "Apps/Tool.lnk",
                                 "Apps/notes.txt", "Apps/Sub/deep.exe"}) {
            WriteHostFile(u"\\" + ce::FromUtf8(file), "x");
        }
        std::filesystem::create_directories(Host(u"\\Empty"));
    }

    struct Result {
        // The path written to the first buffer, empty when nothing was chosen.
        std::u16string chosen;
        // The text of the free-text field at the bottom of the page.
        std::u16string second;
        std::vector<BoxSeen> boxes;
    };
    // Shows the page and returns once a queued step has closed it. Without a step that ends the
    // page, the call would not come back.
    Result Run(const WCHAR* picture = u"\\Program Files\\Sonvane\\Items\\tvf.jpg") {
        WCHAR chosen[FILE_BROWSER_PATH_CHARS];
        WCHAR second[FILE_BROWSER_PATH_CHARS];
        // Filled with question marks so that an empty result proves the page wrote a terminator
        // itself; zeroed buffers would look empty even if it had written nothing.
        std::fill(std::begin(chosen), std::end(chosen), u'?');
        std::fill(std::begin(second), std::end(second), u'?');
        Result result;
        result.boxes = WithBoxes([&] {
            FileBrowserPage(g_Main.instance, grid_, u"Add Shortcut or Program", u"exe.|knl.",
                            chosen, second, picture);
        });
        // A step left over means that no page was found for it and its checks did not run.
        EXPECT_EQ(PendingPageSteps(), 0u);
        // Bounds the string in case the page left the question marks in place.
        chosen[FILE_BROWSER_PATH_CHARS - 1] = 0;
        second[FILE_BROWSER_PATH_CHARS - 1] = 0;
        result.chosen = chosen;
        result.second = second;
        return result;
    }
};

// Opens the root and then Apps, taking the item's details before and after. The values are
// collected in the step and compared once the page has closed.
TEST_F(FileBrowser, OpeningAFolderListsFoldersAndMatchingFilesOnly) {
    std::vector<std::u16string> rootNames;
    std::vector<std::u16string> apps;
    TVITEMW appsBefore{};
    TVITEMW appsAfter{};
    OnPage([&] {
        EXPECT_EQ(TextOf(Root()), u"\\");
        EXPECT_TRUE(Children(Root()).empty());  // read only when opened
        rootNames = Children(Expand(Root()));
        HTREEITEM appsItem = Child(Root(), u"Apps");
        appsBefore = Details(appsItem);
        apps = Children(Expand(appsItem));
        appsAfter = Details(appsItem);
        Choose(PAGE_CANCEL);
    });
    EXPECT_EQ(Run().chosen, u"");
    EXPECT_NE(std::find(rootNames.begin(), rootNames.end(), u"Apps"), rootNames.end());
    EXPECT_NE(std::find(rootNames.begin(), rootNames.end(), u"Empty"), rootNames.end());
    // SETUP2.EXE and notes.txt are left out by the filter, while the folder Sub is listed without
    // matching it. The order ignores case: "Sub" comes between "setup.exe" and "Tool.lnk".
    EXPECT_EQ(apps, (std::vector<std::u16string>{u"setup.exe", u"Sub", u"Tool.lnk"}));
    EXPECT_EQ(appsBefore.cChildren, 1);  // an expander before it was read
    EXPECT_EQ(appsBefore.iImage, IMAGE_CLOSED_FOLDER);
    EXPECT_EQ(appsAfter.iImage, IMAGE_OPEN_FOLDER);
}

TEST_F(FileBrowser, EveryControlIsPlacedAndPaintedAsSoonAsThePageOpens) {
    std::vector<ControlSeen> controls;
    OnPage([&] {
        controls = PageControls(Page());
        Choose(PAGE_CANCEL);
    });
    Run();
    // Fatal, because the lines below index three entries.
    ASSERT_EQ(controls.size(), 3u);
    // The tree first, then the path field at the top and the free-text field at the bottom.
    EXPECT_EQ(RectText(controls[0].onScreen), "0,20,240,300");
    EXPECT_EQ(RectText(controls[1].onScreen), "0,0,240,20");
    EXPECT_EQ(RectText(controls[2].onScreen), "0,300,240,320");
    for (const ControlSeen& control : controls) {
        SCOPED_TRACE(RectText(control.onScreen));
        EXPECT_TRUE(control.painting);
        // The area waiting for paint is the whole control, not just a part of it.
        EXPECT_EQ(RectText(control.toPaint), RectText(control.size));
    }
}

// A folder gets its expander before anyone knows what is in it; reading it and finding nothing
// sets cChildren to 0.
TEST_F(FileBrowser, EmptyFolderLosesItsExpander) {
    TVITEMW empty{};
    std::vector<std::u16string> names;
    OnPage([&] {
        Expand(Root());
        HTREEITEM item = Child(Root(), u"Empty");
        names = Children(Expand(item));
        empty = Details(item);
        Choose(PAGE_CANCEL);
    });
    Run();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(empty.cChildren, 0);
}

TEST_F(FileBrowser, FolderThatCannotBeReadShowsNoEntriesAndKeepsItsExpander) {
    TVITEMW unread{};
    std::vector<std::u16string> names;
    OnPage([&] {
        Expand(Root());
        HTREEITEM item = Child(Root(), u"Apps");
        // Gone between the listing and the reading: any error but "no more files".
        std::filesystem::remove_all(Host(u"\\Apps"));
        names = Children(Expand(item));
        unread = Details(item);
        Choose(PAGE_CANCEL);
    });
    EXPECT_EQ(Run().chosen, u"");
    EXPECT_TRUE(names.empty());
    // Only an empty folder loses its expander.
    EXPECT_EQ(unread.cChildren, 1);
}

// The file is added while the folder is closed. It can appear in the second listing only if the
// page reads the disk again instead of keeping the first result.
TEST_F(FileBrowser, CollapseForgetsAndReopeningReadsTheFolderAgain) {
    std::vector<std::u16string> collapsed;
    std::vector<std::u16string> reopened;
    TVITEMW closed{};
    OnPage([&] {
        Expand(Root());
        HTREEITEM apps = Expand(Child(Root(), u"Apps"));
        Collapse(apps);
        collapsed = Children(apps);
        closed = Details(apps);
        WriteHostFile(u"\\Apps\\added.exe", "x");
        reopened = Children(Expand(apps));
        Choose(PAGE_CANCEL);
    });
    Run();
    EXPECT_TRUE(collapsed.empty());
    EXPECT_EQ(closed.iImage, IMAGE_CLOSED_FOLDER);
    EXPECT_EQ(reopened,
              (std::vector<std::u16string>{u"added.exe", u"setup.exe", u"Sub", u"Tool.lnk"}));
}

TEST_F(FileBrowser, OkOnASelectedFileReturnsItsFullPathAndTheSecondField) {
    OnPage([&] {
        Expand(Root());
        // Read from the inside out: Apps is opened, Sub is found in it and opened in turn, since a
        // child exists only after its parent has been read.
        HTREEITEM sub = Expand(Child(Expand(Child(Root(), u"Apps")), u"Sub"));
        Select(Child(sub, u"deep.exe"));
        Choose(PAGE_OK);
    });
    Result result = Run();
    EXPECT_EQ(result.chosen, u"\\Apps\\Sub\\deep.exe");
    EXPECT_EQ(result.second, u"");
    EXPECT_TRUE(result.boxes.empty());
}

TEST_F(FileBrowser, OkOnAFolderIsIgnoredUntilCancel) {
    bool openAfterOk = false;
    OnPage([&] {
        Expand(Root());
        HTREEITEM apps = Expand(Child(Root(), u"Apps"));
        // A file is selected first, so OK would have something to return if the page kept it after
        // the selection moved on to the folder.
        Select(Child(apps, u"setup.exe"));
        Select(apps);
        // Taken before OK, because Page() would name another window if OK closed this one.
        HWND page = Page();
        Choose(PAGE_OK);
        openAfterOk = IsWindow(page) != FALSE;
        Choose(PAGE_CANCEL);
    });
    EXPECT_EQ(Run().chosen, u"");
    EXPECT_TRUE(openAfterOk);
}

TEST_F(FileBrowser, CancelAfterSelectingAFileReturnsNothing) {
    OnPage([] {
        Expand(Root());
        Select(Child(Expand(Child(Root(), u"Apps")), u"Tool.lnk"));
        Choose(PAGE_CANCEL);
    });
    Result result = Run();
    EXPECT_EQ(result.chosen, u"");
    EXPECT_EQ(result.second, u"");
}

struct ReturnCase {
    DWORD gap;     // ms between the two Return presses
    bool chooses;  // the second press accepts the selection
};

// The limit is exclusive: a gap of 1999 ms accepts the selection, one of 2000 ms does not. A press
// that comes too late leaves the page open, and the step then cancels it.
TEST_F(FileBrowser, SecondReturnWithinTwoSecondsChooses) {
    const ReturnCase cases[] = {{0, true}, {1999, true}, {2000, false}, {60000, false}};
    // Replaces the clock for the whole loop; TearDown puts the real one back.
    ce::SetTickSource(FakeTicks);
    for (const ReturnCase& c : cases) {
        bool openAfterFirst = false;
        bool openAfterSecond = false;
        OnPage([&] {
            Expand(Root());
            Select(Child(Expand(Child(Root(), u"Apps")), u"setup.exe"));
            HWND page = Page();
            g_FakeTickCount =
                1000;  // near the start of the clock: the first press is never a second
            Notify(NM_RETURN, nullptr);
            openAfterFirst = IsWindow(page) != FALSE;
            g_FakeTickCount = 1000 + c.gap;
            Notify(NM_RETURN, nullptr);
            openAfterSecond = IsWindow(page) != FALSE;
            // When the second press has closed the page there is nothing left to cancel.
            if (openAfterSecond) Choose(PAGE_CANCEL);
        });
        Result result = Run();
        EXPECT_TRUE(openAfterFirst) << c.gap;
        EXPECT_EQ(openAfterSecond, !c.chooses) << c.gap;
        EXPECT_EQ(result.chosen, c.chooses ? u"\\Apps\\setup.exe" : u"") << c.gap;
    }
}

// Goes through real stylus input, unlike the other tests, so the tree has to be drawn open and the
// item has to have a place on the screen.
TEST_F(FileBrowser, DoubleTapOnAFileChoosesItAtOnce) {
    handheld::AutomationClient automation;
    std::string error;
    ASSERT_TRUE(automation.Connect(device_.root(), error)) << error;
    OnPage([&] {
        // The page lists a folder on the tree's notice; the tree shows it open on TVM_EXPAND.
        auto open = [](HTREEITEM folder) {
            // Notices first, so that the children exist when the tree is asked to show them.
            Expand(folder);
            SendMessageW(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
            return folder;
        };
        HTREEITEM file = Child(open(Child(open(Root()), u"Apps")), u"Tool.lnk");
        RECT rect{};
        std::memcpy(&rect, &file, sizeof(file));  // the item travels in the rectangle
        // TRUE asks for the rectangle of the text alone, so the tap lands on the name and not in
        // the empty part of the row.
        ASSERT_TRUE(SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
        POINT tap{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // The rectangle is in the tree's coordinates, the input in those of the screen.
        ClientToScreen(Tree(), &tap);
        // Two down and up pairs at the same point make the double tap.
        for (int i = 0; i < 2; ++i) {
            automation.SendInput(proto::kStylusDown, tap.x, tap.y, 0);
            automation.SendInput(proto::kStylusUp, tap.x, tap.y, 0);
        }
        // Input waits behind posted messages: the taps arrive once nothing is posted any more.
        StopAnswering();
    });
    EXPECT_EQ(Run().chosen, u"\\Apps\\Tool.lnk");
}

// With no picture file the page comes up without its tree. It is still found for the step, because
// a top-level window other than the grid is in front. OK returns nothing, and Cancel ends the
// page.
TEST_F(FileBrowser, WithoutItsPicturesThePageOffersOnlyCancel) {
    bool hasTree = true;
    OnPage([&] {
        HWND focus = GetFocus();
        // A focused child of the page would be the tree.
        hasTree = focus != nullptr && GetParent(focus) == Page();
        Choose(PAGE_OK);
        Choose(PAGE_CANCEL);
    });
    EXPECT_EQ(Run(u"\\Program Files\\Sonvane\\Items\\missing.jpg").chosen, u"");
    EXPECT_FALSE(hasTree);
}

// ---- the items that open the browser
// ---------------------------------------------------------------

class ProgramItems : public FileBrowser {
  protected:
    void SetUp() override {
        FileBrowser::SetUp();
        for (int n : {Autoexecute, VoiceCommandProgram}) {
            g_Main.shell.groups[1].items[n].commandId = SettingCommandId(n);
        }
        g_Main.settings.Switch[Notifications] = 0;
        monitor_ = StartMonitor();
    }
    // Executes item n of group 1 as the grid library reports it. A page the item opens runs inside
    // this call, so its step must be queued before.
    void Press(int n) {
        WithBoxes([n] {
            ExeciRecord record{ZURO_EXECI_ITEM, 1, n};
            OnShellEvent(CE_EXECI, &record, sizeof(record));
        });
        EXPECT_EQ(PendingPageSteps(), 0u);
    }
    // Only queues the step; the next Press runs it.
    void ChooseSetup() {
        OnPage([] {
            Expand(Root());
            Select(Child(Expand(Child(Root(), u"Apps")), u"setup.exe"));
            Choose(PAGE_OK);
        });
    }
    std::u16string Slot(int n) {
        WCHAR text[SETTING_TEXT_CHARS] = {};
        GetSettingText(&g_Main.settings, n, text, SETTING_TEXT_CHARS);
        return text;
    }
    std::unique_ptr<StandInMonitor> monitor_;
};

TEST_F(ProgramItems, AutoexecuteStoresTheChosenProgram) {
    ChooseSetup();
    Press(Autoexecute);
    EXPECT_EQ(g_Main.settings.Switch[Autoexecute], 1);
    EXPECT_EQ(Slot(Autoexecute), u"\\Apps\\setup.exe");
}

// Cancel leaves no program, so the switch goes back to 0 and the text stays empty.
TEST_F(ProgramItems, AutoexecuteCancelledFallsBackToOff) {
    OnPage([] { Choose(PAGE_CANCEL); });
    Press(Autoexecute);
    EXPECT_EQ(g_Main.settings.Switch[Autoexecute], 0);
    EXPECT_EQ(Slot(Autoexecute), u"");
}

TEST_F(ProgramItems, VoiceCommandProgramWritesThePathAndOffClearsOnlyThePath) {
    ChooseSetup();
    Press(VoiceCommandProgram);
    EXPECT_EQ(Slot(VoiceCommandProgram), u"\\Apps\\setup.exe");
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, VOICE_COMMAND_KEY, u"Path"), u"\\Apps\\setup.exe");

    // No step is queued for this press: a page opening here would have nothing to close it.
    Press(VoiceCommandProgram);  // off: no page
    EXPECT_EQ(g_Main.settings.Switch[VoiceCommandProgram], 0);
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, VOICE_COMMAND_KEY, u"Path"), u"");
    // Switching off empties the registry value but keeps the path in the settings.
    EXPECT_EQ(Slot(VoiceCommandProgram), u"\\Apps\\setup.exe");
}

TEST_F(ProgramItems, VoiceCommandProgramCancelledWritesAnEmptyPath) {
    OnPage([] { Choose(PAGE_CANCEL); });
    Press(VoiceCommandProgram);
    EXPECT_EQ(g_Main.settings.Switch[VoiceCommandProgram], 0);
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, VOICE_COMMAND_KEY, u"Path"), u"");
}

}  // namespace
