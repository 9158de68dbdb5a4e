// Starting and stopping the line: the log of a start-up, the line search (name, letter case, the
// last of two), what the line can carry, the errors, and starting twice or stopping unstarted.
#include "parlink_fixture.h"

#include <algorithm>

namespace parlinktest {
namespace {

using LineStartup = ParlinkTest;

// The log lines from the first one equal to `from`, or all of them.
std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, const std::string& from) {
    auto at = std::find(lines.begin(), lines.end(), from);
    return std::vector<std::string>(at == lines.end() ? lines.begin() : at, lines.end());
}

// The event thread writes its first line whenever it gets to run, and notices the teardown in
// its wait only when it got there before the teardown took the lock: those two lines may or
// may not be there.
std::vector<std::string> WithoutEventThreadStart(std::vector<std::string> lines) {
    std::erase(lines, "TAPI: ++TapiEventThread");
    std::erase(lines, "TAPI: Network - Shutting down TapiEventThread.");
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(LineStartup, AStartAndAStopLogEveryStep) {
    ClearLog();
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), 0);
    EXPECT_EQ(lib.NetworkDeinit(), 0);
    EXPECT_EQ(WithoutEventThreadStart(LogLines()),
              (std::vector<std::string>{
                  "TAPI: ++NetworkInit",
                  "TAPI: cLines: 1",
                  "FindTSPLine (0) [Cellular Line]",
                  "TAPI: Using Line: 0",
                  "TAPI: Line 0, Voice: 1, Data: 1, Max Rate: 9600",
                  "TAPI: Network Module was successfullly initialized.",
                  "TAPI: --NetworkInit",
                  "TAPI: ++NetworkDeinit",
                  "TAPI: --TapiEventThread",
                  "TAPI: --NetworkDeinit",
              }));
}

// Once a call has ended and its last message is handled, the event thread has nothing left but
// to wait for the next message, where the teardown finds it.
TEST_F(LineStartup, AStopFindsTheEventThreadWaiting) {
    StartLine();
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    // The call's handle went at its disconnection, so its idle message finds no call.
    ASSERT_TRUE(AwaitLogLine("TAPI: TapiEventCallStateChange, Query for caller id failed."));
    EXPECT_EQ(lib.NetworkDeinit(), 0);
    EXPECT_EQ(LinesFrom(LogLines(), "TAPI: ++NetworkDeinit"),
              (std::vector<std::string>{"TAPI: ++NetworkDeinit",
                                        "TAPI: Network - Shutting down TapiEventThread.",
                                        "TAPI: --TapiEventThread", "TAPI: --NetworkDeinit"}));
}

TEST_F(LineStartup, StartingTwiceAndStoppingUnstartedAreHarmless) {
    ClearLog();
    EXPECT_EQ(lib.NetworkDeinit(), 0);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"TAPI: ++NetworkDeinit"});

    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
    ClearLog();
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), 0);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"TAPI: ++NetworkInit"});
}

// The line can be started again after a stop in the same load, and events flow again.
TEST_F(LineStartup, ASecondStartAfterAStopWorks) {
    lib.SetNetworkEventCallback(RecordEvent);
    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
    ASSERT_EQ(lib.NetworkDeinit(), 0);
    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    ASSERT_TRUE(AwaitEvents(1));
    EXPECT_EQ(RecordedEvents()[0], CallerIdEvent(0, "+15551234"));
}

class LineStartupOn : public ParlinkTest {
  protected:
    explicit LineStartupOn(const std::string& profile, const std::string& lines = "")
        : ParlinkTest(profile, lines) {}
};

class NoPhoneModule : public LineStartupOn {
  protected:
    NoPhoneModule() : LineStartupOn("nophone") {}
};

TEST_F(NoPhoneModule, WithoutACellularLineStartUpFailsWith1168AndUndoesItself) {
    ClearLog();
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), ERROR_NOT_FOUND);
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(Contains(lines, "TAPI: cLines: 0"));
    EXPECT_TRUE(Contains(lines, "TAPI: Error finding cellular line: 1168"));
    EXPECT_EQ(WithoutEventThreadStart(LinesFrom(lines, "TAPI: ++NetworkDeinit")),
              (std::vector<std::string>{"TAPI: ++NetworkDeinit", "TAPI: --TapiEventThread",
                                        "TAPI: --NetworkDeinit", "TAPI: --NetworkInit"}));
    // Stopped: a later stop does nothing more.
    ClearLog();
    EXPECT_EQ(lib.NetworkDeinit(), 0);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"TAPI: ++NetworkDeinit"});
}

class TwoCellularLines : public LineStartupOn {
  protected:
    TwoCellularLines()
        : LineStartupOn("qvga",
                        "[phone]\n"
                        "line=Cellular Line; media=voice\n"
                        "line=cellular line; media=voice,data\n"
                        "line=Cellular Line; media=voice,data; rate=9599\n"
                        "line=Fax Line; media=data,fax\n") {}
};

// Every device is looked at; the name must match exactly and the last match wins.
TEST_F(TwoCellularLines, TheLastLineWithTheExactNameIsOpened) {
    ClearLog();
    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
    const std::vector<std::string> lines = LogLines();
    for (const char* line :
         {"TAPI: cLines: 4", "FindTSPLine (0) [Cellular Line]", "FindTSPLine (1) [cellular line]",
          "FindTSPLine (2) [Cellular Line]", "FindTSPLine (3) [Fax Line]", "TAPI: Using Line: 2",
          // A rate below 9600 carries no data.
          "TAPI: Line 2, Voice: 1, Data: 0, Max Rate: 9599"}) {
        EXPECT_TRUE(Contains(lines, line)) << line;
    }
    std::vector<proto::PhoneLineEntry> phoneLines;
    ASSERT_TRUE(phone_.Lines(phoneLines));
    ASSERT_EQ(phoneLines.size(), 4u);
    EXPECT_EQ(phoneLines[2].opens, 1u);
    EXPECT_EQ(phoneLines[0].opens, 0u);
}

class OnlyALowerCaseName : public LineStartupOn {
  protected:
    OnlyALowerCaseName() : LineStartupOn("qvga", "[phone]\nline=cellular line\n") {}
};

TEST_F(OnlyALowerCaseName, IsNotTheCellularLine) {
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), ERROR_NOT_FOUND);
}

class ALineWithoutVoiceOrData : public LineStartupOn {
  protected:
    ALineWithoutVoiceOrData() : LineStartupOn("qvga", "[phone]\nline=Cellular Line; media=fax\n") {}
};

// A line that can carry no call is no phone line: start-up fails and undoes itself.
TEST_F(ALineWithoutVoiceOrData, IsRefusedAsNoPhoneLine) {
    ClearLog();
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), ERROR_BAD_FORMAT);
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(Contains(lines, "TAPI: Line 0, Voice: 0, Data: 0, Max Rate: 9600"));
    EXPECT_TRUE(Contains(lines, "TAPI: Current line doesn't support voice or data"));
    EXPECT_TRUE(Contains(lines, "TAPI: --NetworkDeinit"));
    std::vector<proto::PhoneLineEntry> phoneLines;
    ASSERT_TRUE(phone_.Lines(phoneLines));
    EXPECT_EQ(phoneLines.at(0).opens, 0u);
}

class ADataOnlyLine : public LineStartupOn {
  protected:
    ADataOnlyLine() : LineStartupOn("qvga", "[phone]\nline=Cellular Line; media=data\n") {}
};

// The line is opened to take incoming voice calls; a device that carries no voice refuses that,
// and the platform's error is the result.
TEST_F(ADataOnlyLine, FailsToOpenWithThePlatformsError) {
    ClearLog();
    EXPECT_EQ(lib.NetworkInit(nullptr, 0), static_cast<LONG>(LINEERR_INVALMEDIAMODE));
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(Contains(lines, "TAPI: Line 0, Voice: 0, Data: 1, Max Rate: 9600"));
    EXPECT_TRUE(Contains(lines, "TAPI: Error opening line: " +
                                    std::to_string(static_cast<LONG>(LINEERR_INVALMEDIAMODE))));
    EXPECT_TRUE(Contains(lines, "TAPI: --NetworkDeinit"));
}

}  // namespace
}  // namespace parlinktest
