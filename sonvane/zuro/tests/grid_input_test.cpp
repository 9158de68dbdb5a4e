// Input of the grid window as the host sees it: every callback (code and data) of presses,
// drags, releases, swipes, keys and soft-key commands, compared with tables of expected calls,
// with refusals by the host at each step.
#include "zuro_fixture.h"

#include <messages.h>

#include <ce/window.h>

namespace zurotest {
namespace {

// The centre of cell c of the 240 x 270 client (cells of 80 x 90).
LPARAM CellPoint(int cell) {
    // For cell 5 this gives x = 2 * 80 + 40 = 200 and y = 1 * 90 + 45 = 135. The points are right
    // only while the client keeps its 240 x 270 size.
    return MAKELPARAM((cell % 3) * 80 + 40, (cell / 3) * 90 + 45);
}

// Starts a test at the top level with the selection on cell 4, five groups of ten items and an
// empty call record. The helpers send the messages a finger or key would cause, and the tests then
// compare what TakeCalls returns with the calls the host should have had.
class GridInput : public ZuroTest {
  protected:
    void SetUp() override {
        ZuroTest::SetUp();
        doc_ = MakeDocument(5, 10);
        ASSERT_NE(CreateGrid(), nullptr);
        // The grid keeps reading this document afterwards: tests edit doc_ in place and expect the
        // change to show. doc_ must therefore stay alive for as long as the grid handles messages.
        Zuro_CreateShell(doc_.get());
        Send(WM_SHELL_REFRESH, 1);
        // Drops the calls made while setting up, so that a test's first TakeCalls holds only what
        // its own input caused.
        TakeCalls();
    }
    void Press(int cell) { Send(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(cell)); }
    void Drag(int cell) { Send(WM_MOUSEMOVE, MK_LBUTTON, CellPoint(cell)); }
    // The key state is 0 because Windows no longer reports MK_LBUTTON once the button is up.
    void Release(int cell) { Send(WM_LBUTTONUP, 0, CellPoint(cell)); }
    // Pressing and releasing in one cell never crosses columns, so a tap is not taken for a swipe.
    // At the top level it opens the group, inside a group it executes the item.
    void Tap(int cell) {
        Press(cell);
        Release(cell);
    }
    // A key 100 ms after the previous one, well outside the rate limit.
    void Key(WORD key) {
        SetNow(Now() + 100);
        Send(WM_KEYDOWN, key);
    }
    // Works only from the top level, since the same tap inside a group would execute an item. A
    // failed ASSERT leaves just this helper, and the calling test runs on.
    void OpenGroup(int cell) {
        Tap(cell);
        ASSERT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
        TakeCalls();
    }
    std::unique_ptr<ShellDocument> doc_;
};

// Each step first asks with the old selection (CE_SELCHANGING) and then reports the new one
// (CE_SELCHANGED), even when a drag stays in its cell. The group opened is the one under the
// release, 2, not the pressed cell 1.
TEST_F(GridInput, PressDragAndReleaseOpenTheGroupUnderTheFinger) {
    Press(1);
    Drag(2);
    Drag(2);
    Release(2);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{
                               {CE_SELCHANGING, 4},
                               {CE_SELCHANGED, 1},  // press
                               {CE_SELCHANGING, 1},
                               {CE_SELCHANGED, 2},  // drag to cell 2
                               {CE_SELCHANGING, 2},
                               {CE_SELCHANGED, 2},  // drag within it
                               {CE_SELCHANGING, 2},
                               {CE_OPENGROUP, 2},  // release
                               {CE_GROUPOPENED, 4},
                               {CE_SELCHANGED, 4},
                           }));
    EXPECT_EQ(g_Zuro.state.openGroup, 2);
    // Opening a group puts the selection on the centre cell of its first page, 0 * 9 + 4.
    EXPECT_EQ(g_Zuro.state.selection, 4);
    EXPECT_EQ(g_Zuro.state.page, 0);
    EXPECT_EQ(g_Zuro.state.pageCount, 2);
    // Bar 5002 goes with a page that has another one after it, 5003 with the last page and 5001
    // with the top level.
    EXPECT_EQ(Bars(), std::vector<int>{5002});
}

// The EXECI call carries the open group and then the item index, here 1 and 7. Unlike opening a
// group, executing leaves the selection where it was and reports it once more.
TEST_F(GridInput, ReleaseInsideAGroupExecutesTheItem) {
    OpenGroup(1);
    Tap(7);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{
                               {CE_SELCHANGING, 4},
                               {CE_SELCHANGED, 7},
                               {CE_SELCHANGING, 7},
                               {CE_EXECI, ZURO_EXECI_ITEM, 1, 7},
                               {CE_SELCHANGED, 7},
                           }));
}

// A zero answer at each code ends the handler there.
struct Refusal {
    const char* name;
    // The callback code the host answers with 0; codes without an entry in the answers are
    // accepted.
    int refusedCode;
    std::vector<Call> calls;
    // Stays 0 when the refusal comes before the group is opened, and is 1 when it comes after.
    UINT level;
    int selection;
};

// Press and release ask separately, so a refused CE_SELCHANGING shows up twice, both times with
// the old selection 4. A refused CE_OPENGROUP leaves the selection at 2, because the press had
// already moved it. CE_GROUPOPENED is asked after the level has changed, so refusing it only drops
// the closing CE_SELCHANGED.
TEST_F(GridInput, RefusalsAtTheTopLevelEndTheTap) {
    const Refusal cases[] = {
        {"selchanging", CE_SELCHANGING, {{CE_SELCHANGING, 4}, {CE_SELCHANGING, 4}}, 0, 4},
        {"opengroup",
         CE_OPENGROUP,
         {{CE_SELCHANGING, 4}, {CE_SELCHANGED, 2}, {CE_SELCHANGING, 2}, {CE_OPENGROUP, 2}},
         0,
         2},
        {"groupopened",
         CE_GROUPOPENED,
         {{CE_SELCHANGING, 4},
          {CE_SELCHANGED, 2},
          {CE_SELCHANGING, 2},
          {CE_OPENGROUP, 2},
          {CE_GROUPOPENED, 4}},
         1,
         4},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the level and selection back to the top and cell 4, since the case before may
        // have moved them. The calls this makes are dropped before the new refusal is set.
        Send(WM_SHELL_REFRESH, 1);
        TakeCalls();
        // Assigning the whole map also removes the refusal of the previous case.
        TheHost().answers = {{c.refusedCode, 0}};
        Tap(2);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(g_Zuro.state.level, c.level);
        EXPECT_EQ(g_Zuro.state.selection, c.selection);
    }
}

TEST_F(GridInput, RefusedExecutionKeepsTheSwipeStateAndSendsNoChangedCall) {
    OpenGroup(1);
    TheHost().answers[CE_EXECI] = 0;
    Press(3);  // left column arms a swipe toward Next
    Release(4);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4},
                                              {CE_SELCHANGED, 3},
                                              {CE_SELCHANGING, 3},
                                              {CE_EXECI, ZURO_EXECI_ITEM, 1, 4}}));
    // The handler ends at the refusal, before the point where an accepted release clears these two
    // fields. Compare MovesThatAreNotSwipesChooseTheCell, where both end at 0.
    EXPECT_EQ(g_Zuro.state.swipeArmed, 1);
    EXPECT_EQ(g_Zuro.state.swipeDirection, 1);
}

// A swipe is a press in one outer column and a release in the opposite one: left to right pages
// forward, right to left pages back. The release selects the cell under the finger but does not
// execute it.
TEST_F(GridInput, SwipesPageBackAndForth) {
    OpenGroup(0);
    Press(3);    // left column
    Release(5);  // right column: Next
    // The release only posts the command. The soft-key call and the page change come when the
    // queue is run.
    RunPostedCommands();
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4},
                                              {CE_SELCHANGED, 3},
                                              {CE_SELCHANGING, 3},
                                              {CE_SELCHANGED, 5},
                                              {CE_RIGHTKEY, ZURO_CMD_NEXT}}));
    EXPECT_EQ(g_Zuro.state.page, 1);
    // The selection counts through the pages, nine cells each: the centre of page 1 is 1 * 9 + 4 =
    // 13. In the same way cells 5 and 3 of this page appear below as 14 and 12.
    EXPECT_EQ(g_Zuro.state.selection, 13);
    EXPECT_EQ(Bars(), std::vector<int>{5003});

    Press(5);    // right column
    Release(3);  // left column: Back
    RunPostedCommands();
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 13},
                                              {CE_SELCHANGED, 14},
                                              {CE_SELCHANGING, 14},
                                              {CE_SELCHANGED, 12},
                                              {CE_LEFTKEY, ZURO_CMD_BACK}}));
    EXPECT_EQ(g_Zuro.state.page, 0);
    EXPECT_EQ(g_Zuro.state.selection, 4);
    EXPECT_EQ(g_Zuro.state.swipeArmed, 0);
    EXPECT_EQ(g_Zuro.state.swipeDirection, 0);
    EXPECT_EQ(Bars(), std::vector<int>{5002});
}

// The swipe takes precedence over opening a group: no CE_OPENGROUP is sent for cell 0. The host is
// still asked about the Back, which then has no level to leave.
TEST_F(GridInput, SwipeAtTheTopLevelPostsABackThatDoesNothing) {
    Press(2);
    Release(0);
    RunPostedCommands();
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4},
                                              {CE_SELCHANGED, 2},
                                              {CE_SELCHANGING, 2},
                                              {CE_SELCHANGED, 0},
                                              {CE_LEFTKEY, ZURO_CMD_BACK}}));
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_TOP);
    EXPECT_EQ(g_Zuro.state.selection, 0);
}

// The first two cases start in an outer column but end in the same one; the other two start in the
// middle column, from which no swipe begins. In each case the release executes the item under it.
TEST_F(GridInput, MovesThatAreNotSwipesChooseTheCell) {
    struct Case {
        const char* name;
        int press;
        int release;
    };
    const Case cases[] = {
        {"same left column", 0, 6},
        {"same right column", 2, 8},
        {"middle to left", 1, 3},
        {"middle to right", 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_SHELL_REFRESH, 1);
        Send(WM_COMMAND, ZURO_CMD_BACK);
        OpenGroup(1);
        Press(c.press);
        Release(c.release);
        RunPostedCommands();
        const std::vector<Call> calls = TakeCalls();
        // Guards the indexing below. A swipe would also give five calls, so the size alone does
        // not tell the two apart; calls[3] does.
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[3], (Call{CE_EXECI, ZURO_EXECI_ITEM, 1, c.release}));
        EXPECT_EQ(calls[4], (Call{CE_SELCHANGED, c.release}));
        EXPECT_EQ(g_Zuro.state.swipeArmed, 0);
        EXPECT_EQ(g_Zuro.state.swipeDirection, 0);
    }
}

TEST_F(GridInput, ReleaseOutsideTheClientAreaChoosesNothing) {
    Press(2);
    TakeCalls();
    // A captured release left of or above the window reads as large unsigned coordinates.
    RECT client{};
    GetClientRect(grid_, &client);
    // The points lie left of, above, right of and below the client. The right and bottom of a RECT
    // are exclusive, so x = 240 and y = 270 are already outside.
    for (LPARAM outside : {MAKELPARAM(65535, 45), MAKELPARAM(40, 65535),
                           MAKELPARAM(client.right, 45), MAKELPARAM(40, client.bottom)}) {
        Send(WM_LBUTTONUP, 0, outside);
        // The release still asks, then reports the unchanged selection 2; no CE_OPENGROUP follows.
        EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 2}, {CE_SELCHANGED, 2}}));
        EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_TOP);
    }
}

// Only the column of the release decides the swipe. With y outside the grid there is no cell to
// select, so the second CE_SELCHANGED repeats the pressed one, but the page still turns.
TEST_F(GridInput, ASwipeReleasedOutsideTheGridPagesByItsXAlone) {
    RECT client{};
    GetClientRect(grid_, &client);
    OpenGroup(0);
    struct Case {
        const char* where;
        int y;  // of the release, as the captured release reads it (unsigned 16 bits)
    } cases[] = {
        {"on the soft-key row below the grid", static_cast<int>(client.bottom) + 10},
        {"above the window", 65535},
    };
    // Each round ends on page 0 with selection 4, which is where the next one has to start, so no
    // refresh is needed in between.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Press(3);  // left column, then the finger ends in the right column: Next
        // x = 200 lies in the right column, which runs from 160 to 239.
        Send(WM_LBUTTONUP, 0, MAKELPARAM(200, c.y));
        RunPostedCommands();
        EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4},
                                                  {CE_SELCHANGED, 3},
                                                  {CE_SELCHANGING, 3},
                                                  {CE_SELCHANGED, 3},  // no cell under it
                                                  {CE_RIGHTKEY, ZURO_CMD_NEXT}}));
        EXPECT_EQ(g_Zuro.state.page, 1);

        Press(5);  // right column of page 1, then the left column: Back
        Send(WM_LBUTTONUP, 0, MAKELPARAM(40, c.y));
        RunPostedCommands();
        EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 13},
                                                  {CE_SELCHANGED, 14},
                                                  {CE_SELCHANGING, 14},
                                                  {CE_SELCHANGED, 14},
                                                  {CE_LEFTKEY, ZURO_CMD_BACK}}));
        EXPECT_EQ(g_Zuro.state.page, 0);
        EXPECT_EQ(g_Zuro.state.swipeArmed, 0);
    }
}

TEST_F(GridInput, PressesInTheEdgeStripsBelongToTheLastColumnAndRow) {
    RECT client{};
    GetClientRect(grid_, &client);
    // Make the client one pixel wider and higher than three cells.
    SendMessageW(grid_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(242, 272));
    // Three cells cover 240 x 270, so this point falls in the pixels left over at the right and
    // bottom. Plain division would give column 241 / 80 = 3 and row 271 / 90 = 3; the expected
    // cell is 2 * 3 + 2 = 8.
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(241, 271));
    EXPECT_EQ(g_Zuro.state.selection, 8);
}

// Cell 0 is in the left column, so an accepted press would have armed a swipe. The drag asks again
// on its own and is refused in the same way.
TEST_F(GridInput, RefusedPressChangesNothing) {
    TheHost().answers[CE_SELCHANGING] = 0;
    Press(0);
    Drag(1);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4}, {CE_SELCHANGING, 4}}));
    EXPECT_EQ(g_Zuro.state.selection, 4);
    EXPECT_EQ(g_Zuro.state.swipeArmed, 0);
}

// The press is answered from the grid's own state, so it still asks and moves the selection to 0.
// The release and both keys end before any call to the host.
TEST_F(GridInput, WithoutDocumentPressesMoveButReleasesAndKeysDoNothing) {
    // The window exists before the host hands over a document.
    g_Zuro.document = nullptr;
    Press(0);
    Release(0);
    Key(VK_RIGHT);
    Key(VK_RETURN);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_SELCHANGING, 4}, {CE_SELCHANGED, 0}}));
    EXPECT_EQ(g_Zuro.state.selection, 0);
}

// Left and right step through the nine cells in reading order, modulo 9. Up and down walk by
// columns: down from the bottom of one column goes to the top of the next (7 to 2, 8 to 0), and up
// from the top goes to the bottom of the one before (2 to 7, 0 to 8). Cells without a group can be
// selected too, as the document has only five.
TEST_F(GridInput, ArrowKeysWalkAndWrapAtTheTopLevel) {
    struct Step {
        WORD key;
        int selection;
    };
    const Step steps[] = {
        {VK_LEFT, 3},  {VK_LEFT, 2},  {VK_UP, 7}, {VK_DOWN, 2},  {VK_DOWN, 5},
        {VK_DOWN, 8},  {VK_DOWN, 0},  {VK_UP, 8}, {VK_RIGHT, 0}, {VK_LEFT, 8},
        {VK_RIGHT, 0}, {VK_RIGHT, 1}, {VK_UP, 6}, {VK_DOWN, 1},
    };
    // Each step starts from the result of the one before, so changing or reordering a row alters
    // what the later rows must expect.
    int selection = 4;
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(TakeCalls(),
                  (std::vector<Call>{{CE_SELCHANGING, selection}, {CE_SELCHANGED, step.selection}}))
            << "key " << step.key << " from " << selection;
        selection = step.selection;
    }
}

// The walk is that of the top level, shifted by 9 for page 1. It wraps within 9 to 17 and does not
// turn the page, and it also covers the cells after item 9, the last one of the group.
TEST_F(GridInput, ArrowKeysStayOnTheOpenPage) {
    OpenGroup(0);
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    ASSERT_EQ(g_Zuro.state.selection, 13);
    TakeCalls();
    Key(VK_UP);     // 13 -> 10
    Key(VK_UP);     // cell 1 -> cell 6: 15
    Key(VK_RIGHT);  // 16
    Key(VK_RIGHT);  // 17
    Key(VK_RIGHT);  // cell 8 wraps to cell 0: 9
    EXPECT_EQ(g_Zuro.state.selection, 9);
    Key(VK_LEFT);  // cell 0 wraps to cell 8: 17
    EXPECT_EQ(g_Zuro.state.selection, 17);
}

TEST_F(GridInput, OtherKeysAreIgnored) {
    // Key moves the clock by 100 ms each time, so the silence cannot come from the rate limit.
    for (WORD key : {VK_ESCAPE, VK_SPACE, VK_TAB, VK_F1}) Key(key);
    EXPECT_TRUE(TakeCalls().empty());
}

// The gaps sit on both sides of each limit. A gap of 30 ms is refused at the top but accepted in a
// group, which shows that the level picks the limit.
TEST_F(GridInput, KeyRateLimitIsFiftyMsAtTheTopAndTwentyFiveInAGroup) {
    struct Case {
        const char* name;
        bool inGroup;
        DWORD gap;
        bool accepted;
    };
    const Case cases[] = {
        {"top 30", false, 30, false},  {"top 49", false, 49, false}, {"top 50", false, 50, true},
        {"group 24", true, 24, false}, {"group 25", true, 25, true}, {"group 30", true, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_SHELL_REFRESH, 1);
        if (c.inGroup) OpenGroup(0);
        Key(VK_RIGHT);
        const int before = g_Zuro.state.selection;
        TakeCalls();
        SetNow(Now() + c.gap);
        // Sent directly, because Key would add another 100 ms to the gap under test.
        Send(WM_KEYDOWN, VK_RIGHT);
        EXPECT_EQ(g_Zuro.state.selection != before, c.accepted);
        // An accepted arrow key makes two calls, CE_SELCHANGING and CE_SELCHANGED. A key that
        // comes too soon does not even ask the host.
        EXPECT_EQ(TakeCalls().size(), c.accepted ? 2u : 0u);
        // A refused key does not restart the interval: the next one is measured from the last
        // accepted key.
        if (!c.accepted) {
            // Brings the clock to exactly the limit after the last accepted key. For "top 30" that
            // is 50 - 30 = 20 ms more, which would be too soon if the refused key had restarted
            // the interval.
            SetNow(Now() + (c.inGroup ? 25 : 50) - c.gap);
            Send(WM_KEYDOWN, VK_RIGHT);
            EXPECT_NE(g_Zuro.state.selection, before);
        }
        TakeCalls();
    }
}

TEST_F(GridInput, KeyRateLimitSurvivesTheClockWrapping) {
    SetNow(0xFFFFFFF0u);
    Send(WM_KEYDOWN, VK_RIGHT);
    // In unsigned 32-bit arithmetic 0x10 - 0xFFFFFFF0 is 0x20, or 32, below the limit of 50.
    SetNow(0x00000010u);  // 32 ms later across the wrap: too soon
    Send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(g_Zuro.state.selection, 5);
    // 0x30 is 64 ms after the last accepted key, so this one counts and moves the selection from 5
    // to 6.
    SetNow(0x00000030u);
    Send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(g_Zuro.state.selection, 6);
}

// Return acts on the selection and makes the same calls as a release there: first CE_OPENGROUP for
// group 3, then, after one step down from 4 to 7, EXECI for item 7 of that group.
TEST_F(GridInput, EnterOpensAndExecutes) {
    Key(VK_LEFT);
    Key(VK_RETURN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{
                               {CE_SELCHANGING, 4},
                               {CE_SELCHANGED, 3},
                               {CE_SELCHANGING, 3},
                               {CE_OPENGROUP, 3},
                               {CE_GROUPOPENED, 4},
                               {CE_SELCHANGED, 4},
                               {CE_SELCHANGING, 4},
                               {CE_SELCHANGED, 7},
                               {CE_SELCHANGING, 7},
                               {CE_EXECI, ZURO_EXECI_ITEM, 3, 7},
                               {CE_SELCHANGED, 7},
                           }));
}

// Pages of groups of 0, 9 and 10 items: one page, or two whose second holds the rest (none for
// 9 items), reached with Next and left with Back.
TEST_F(GridInput, PagesOfGroupsOfZeroNineAndTenItems) {
    struct Case {
        int items;
        int pageCount;
        int firstBar;
    };
    // The page counts follow items / 9 + 1 in whole numbers: 0 gives 1, while 9 and 10 both give
    // 2. An empty group starts on its last page, hence bar 5003 at once.
    const Case cases[] = {{0, 1, 5003}, {9, 2, 5002}, {10, 2, 5002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Has to be set before the group is opened, as the page count checked below belongs to the
        // open group and is 0 at the top level.
        doc_->groups[0].itemCount = static_cast<BYTE>(c.items);
        Send(WM_SHELL_REFRESH, 1);
        OpenGroup(0);
        EXPECT_EQ(g_Zuro.state.pageCount, c.pageCount);
        EXPECT_EQ(Bars(), std::vector<int>{c.firstBar});

        Send(WM_COMMAND, ZURO_CMD_NEXT);
        const int lastPage = c.pageCount - 1;
        EXPECT_EQ(g_Zuro.state.page, lastPage);
        // 4 when there is a single page, 1 * 9 + 4 = 13 when there are two.
        EXPECT_EQ(g_Zuro.state.selection, lastPage * 9 + 4);
        EXPECT_EQ(Bars(), std::vector<int>{5003});
        Send(WM_COMMAND, ZURO_CMD_NEXT);  // nothing further
        EXPECT_EQ(g_Zuro.state.page, lastPage);

        Send(WM_COMMAND, ZURO_CMD_BACK);
        // Back turns one page at a time and leaves the group only from page 0, so two pages need a
        // second Back.
        if (c.pageCount == 2) {
            EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
            EXPECT_EQ(g_Zuro.state.page, 0);
            EXPECT_EQ(g_Zuro.state.selection, 4);
            EXPECT_EQ(Bars(), std::vector<int>{5002});
            Send(WM_COMMAND, ZURO_CMD_BACK);
        }
        EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_TOP);
        // Leaving a group returns to the centre cell, not to cell 0 from which it was opened.
        EXPECT_EQ(g_Zuro.state.selection, 4);
        EXPECT_EQ(g_Zuro.state.pageCount, 0);
        EXPECT_EQ(Bars(), std::vector<int>{5001});
        TakeCalls();
    }
}

// Back and Next at the top level are put to the host although they change nothing there. Exit
// inside a group and a command the grid does not know are dropped without a call.
TEST_F(GridInput, SoftKeyCommandsAskTheHostFirst) {
    struct Case {
        const char* name;
        bool inGroup;
        WORD command;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {"today", false, ZURO_CMD_TODAY, {{CE_LEFTKEY, ZURO_CMD_TODAY}}},
        {"exit at the top", false, ZURO_CMD_EXIT, {{CE_RIGHTKEY, ZURO_CMD_EXIT}}},
        {"exit in a group", true, ZURO_CMD_EXIT, {}},
        {"back at the top", false, ZURO_CMD_BACK, {{CE_LEFTKEY, ZURO_CMD_BACK}}},
        {"next at the top", false, ZURO_CMD_NEXT, {{CE_RIGHTKEY, ZURO_CMD_NEXT}}},
        {"unknown", true, 5008, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_SHELL_REFRESH, 1);
        if (c.inGroup) OpenGroup(0);
        TakeCalls();
        Send(WM_COMMAND, c.command);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(g_Zuro.state.level, c.inGroup ? GRID_LEVEL_GROUP : GRID_LEVEL_TOP);
    }
}

// Whether a WM_QUIT waits in the queue; whatever comes before it is handled.
bool QuitPending() {
    MSG msg;
    // PeekMessageW returns nonzero for WM_QUIT as well, so the message has to be compared. The
    // bound of 100 ends the loop even if the handlers keep producing new messages.
    for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // PM_REMOVE has taken the WM_QUIT out of the queue, so a second call does not see it
        // again.
        if (msg.message == WM_QUIT) return true;
        DispatchMessageW(&msg);
    }
    return false;
}

TEST_F(GridInput, ExitQuitsUnlessRefused) {
    // Takes out a WM_QUIT that an earlier test on this thread may have left, which would otherwise
    // fail the EXPECT_FALSE below.
    QuitPending();
    TheHost().answers[CE_RIGHTKEY] = 0;
    Send(WM_COMMAND, ZURO_CMD_EXIT);
    EXPECT_FALSE(QuitPending());
    TheHost().answers.clear();
    Send(WM_COMMAND, ZURO_CMD_EXIT);
    EXPECT_TRUE(QuitPending());
    // Exit asks the message loop to end but does not destroy the window.
    EXPECT_TRUE(IsWindow(grid_));
}

TEST_F(GridInput, RefusedBackAndNextStayOnThePage) {
    OpenGroup(0);
    TheHost().answers = {{CE_RIGHTKEY, 0}, {CE_LEFTKEY, 0}};
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    // On page 0 an accepted Back would close the group, so the level checked below shows that the
    // refusal held.
    Send(WM_COMMAND, ZURO_CMD_BACK);
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
    EXPECT_EQ(g_Zuro.state.page, 0);
    EXPECT_EQ(Bars(), std::vector<int>{5002});
}

// A document that claims more than the record holds is read only as far as the record goes.
TEST_F(GridInput, CountsBeyondTheRecordAreClamped) {
    // The assignment destroys the document from SetUp, so the new one must be handed over before
    // the grid handles another message.
    doc_ = MakeDocument(10, 19);
    doc_->groupCount = 200;
    for (ShellGroup& group : doc_->groups) group.itemCount = 250;
    Zuro_CreateShell(doc_.get());
    OpenGroup(8);
    // Three pages match the 19 items a group can hold, 19 / 9 + 1 = 3, where the claimed 250 would
    // give 28.
    EXPECT_EQ(g_Zuro.state.pageCount, 3);
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    // Page 2 is the last one, so this third Next leaves it in place.
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    EXPECT_EQ(g_Zuro.state.page, 2);
    TakeCalls();
    Tap(8);
    const std::vector<Call> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 5u);
    // The index is 2 * 9 + 8 = 26. The clamp limits the pages, not the cell tapped, so the host
    // receives an index beyond the group's 19 items.
    EXPECT_EQ(calls[3], (Call{CE_EXECI, ZURO_EXECI_ITEM, 8, 26}));
}

TEST_F(GridInput, HostMaySendTheRefreshFromInsideTheCallback) {
    TheHost().during[CE_GROUPOPENED] = [] {
        // SendMessageW to a window of the same thread runs its handler at once, so the refresh is
        // complete before the callback returns to the tap that is opening the group. The window is
        // looked up by class and title because the lambda captures nothing.
        SendMessageW(FindWindowW(u"Sonvane.mainWND", u"Sonvane"), WM_SHELL_REFRESH, 1, 0);
    };
    Tap(0);
    // The rest of the interrupted tap must not bring the group back: the level and the bar stay as
    // the refresh left them.
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_TOP);
    EXPECT_EQ(Bars(), std::vector<int>{5001});
}

}  // namespace
}  // namespace zurotest
