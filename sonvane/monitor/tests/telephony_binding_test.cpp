// Binding the telephony library by its 29 names: a complete library, one that lacks a name, a
// missing or unloadable file, and calls after the release.
#include "monitor_fixture.h"

#include "install_folder.h"
#include "telephony_binding.h"

#include <ce/module.h>

using namespace monitortest;

namespace {

class TelephonyBinding : public MonitorTest {
  protected:
    // Releases before the base class cleans up, so that no library stays bound for the next test.
    // It also runs after tests whose binding failed or that released already.
    void TearDown() override {
        ReleaseTelephony();
        MonitorTest::TearDown();
    }
    static const WCHAR* LibraryPath() {
        return MakeModulePath(&g_InstallFolder, u"", TELEPHONY_LIBRARY_FILE);
    }
};

// The empty middle part leaves two backslashes before the file name, and the test fixes that exact
// text. Wrapping the pointer in a string compares characters, not addresses.
TEST_F(TelephonyBinding, TheLibraryIsFoundBesideTheProgram) {
    EXPECT_EQ(std::u16string(LibraryPath()), u"\\Program Files\\Sonvane\\\\ParlinkDll.dll");
}

// The fake's own call log proves that each wrapper reaches the export of its name with its
// arguments intact. DebugMode is expected to return 1 where the others return 0, so its result
// must come through too.
TEST_F(TelephonyBinding, EveryNameFoundAndEachCallReachesItsExport) {
    LayTelephonyLibrary(FAKE_PARLINK);
    ASSERT_EQ(BindTelephony(LibraryPath()), 0);
    EXPECT_TRUE(TelephonyBound());
    EXPECT_EQ(NetworkInit(GetModuleHandleW(nullptr)), 0);
    EXPECT_EQ(DebugMode(1), 1);
    EXPECT_EQ(NetworkDropCall(15), 0);
    EXPECT_EQ(NetworkAnswerCall(), 0);
    EXPECT_EQ(SendSMS(u"+4930123", u"Busy"), 0);
    EXPECT_EQ(ToggleSpeakerphone(), 0);
    EXPECT_EQ(NetworkDeinit(), 0);
    const std::vector<std::string> expected = {
        "NetworkInit",       "DebugMode(1)",           "NetworkDropCall(15)",
        "NetworkAnswerCall", "SendSMS(+4930123,Busy)", "ToggleSpeakerphone",
        "NetworkDeinit"};
    EXPECT_EQ(TakeLibraryCalls(), expected);
}

// One missing name fails the whole binding: even NetworkInit then answers -1.
TEST_F(TelephonyBinding, ALibraryWithoutSetRegisterStatusIsReleased) {
    LayTelephonyLibrary(FAKE_PARLINK_INCOMPLETE);
    EXPECT_EQ(BindTelephony(LibraryPath()), -1);
    EXPECT_FALSE(TelephonyBound());
    // GetModuleHandleW finds only modules already loaded and loads none itself, so null shows that
    // the failed binding let the library go.
    EXPECT_EQ(GetModuleHandleW(u"ParlinkDll.dll"), nullptr);
    EXPECT_EQ(NetworkInit(GetModuleHandleW(nullptr)), -1);
    EXPECT_EQ(SetNetworkEventCallback(nullptr), -1);
}

// Two failures with the same answer: first no file lies at the path, then one whose content is
// plain text.
TEST_F(TelephonyBinding, AMissingOrUnloadableFileFailsTheBinding) {
    EXPECT_EQ(BindTelephony(LibraryPath()), -1);
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\ParlinkDll.dll", "not a library");
    EXPECT_EQ(BindTelephony(LibraryPath()), -1);
    EXPECT_FALSE(TelephonyBound());
}

TEST_F(TelephonyBinding, AfterTheReleaseNoCallReachesTheLibrary) {
    LayTelephonyLibrary(FAKE_PARLINK);
    ASSERT_EQ(BindTelephony(LibraryPath()), 0);
    TakeLibraryCalls();
    ReleaseTelephony();
    EXPECT_FALSE(TelephonyBound());
    EXPECT_EQ(GetModuleHandleW(u"ParlinkDll.dll"), nullptr);
    // With nothing bound the wrappers answer -1, which differs from the 0 or 1 the bound fake
    // gives.
    EXPECT_EQ(NetworkDropCall(15), -1);
    EXPECT_EQ(NetworkAnswerCall(), -1);
    EXPECT_EQ(SendSMS(u"1", u"2"), -1);
    EXPECT_EQ(ToggleSpeakerphone(), -1);
    EXPECT_EQ(NetworkDeinit(), -1);
    EXPECT_EQ(DebugMode(1), -1);
}

}  // namespace
