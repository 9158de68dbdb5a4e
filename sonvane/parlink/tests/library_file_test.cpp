// The library file as its consumer finds it: the names the monitor binds, the 32 exports with
// their ordinals in the alphabetical order of the names, and nothing else visible but its entry
// point and the two test hooks.
#include "parlink_fixture.h"

#include <ce/wstring.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace parlinktest {
namespace {

using LibraryFile = ParlinkTest;

// The list is written out here instead of being taken from PARLINK_EXPORT_NAMES, so a name that is
// dropped from that macro or respelled there still fails this test.
TEST_F(LibraryFile, TheMonitorsBindingFindsAllItsNamesInItsOrder) {
    const char* const monitorNames[] = {"NetworkInit",
                                        "NetworkDeinit",
                                        "DebugMode",
                                        "SetNetworkEventCallback",
                                        "GetOSMajorVersion",
                                        "ToggleSpeakerphone",
                                        "SendSMS",
                                        "NetworkDialNumber",
                                        "NetworkDialData",
                                        "NetworkDropCall",
                                        "NetworkAnswerCall",
                                        "NetworkHoldCall",
                                        "NetworkSwapCall",
                                        "NetworkDropSwapCall",
                                        "NetworkUnholdCall",
                                        "NetworkTransmitDTMF",
                                        "NetworkGetCallState",
                                        "NetworkRedirectCall",
                                        "NetworkTransferCall",
                                        "SendData",
                                        "GetRadioStatus",
                                        "SetRadioStatus",
                                        "GetNetworkSignal",
                                        "GetNetworkOperator",
                                        "GetGeneralInfo",
                                        "GetMuteStatus",
                                        "SetMuteStatus",
                                        "GetRegisterStatus",
                                        "SetRegisterStatus"};
    // Guards the list itself: an entry lost in an edit would otherwise only make the loop below
    // check less.
    ASSERT_EQ(std::size(monitorNames), 29u);
    HMODULE bound = LoadLibraryW(kLibraryPath);
    ASSERT_EQ(bound, library_);  // the same library, counted twice
    for (const char* name : monitorNames) {
        EXPECT_NE(GetProcAddressW(bound, ce::FromUtf8(name).c_str()), nullptr) << name;
    }
    EXPECT_EQ(GetProcAddressW(bound, u"networkinit"), nullptr);  // names keep their case
    // Gives back only the count taken by the LoadLibraryW above; the fixture's own count keeps the
    // library loaded until TearDown. Without this call the check in UnloadLibrary would find the
    // library still loaded.
    EXPECT_TRUE(FreeLibrary(bound));
}

TEST_F(LibraryFile, OrdinalsOneToThirtyTwoFollowTheAlphabeticalOrderOfTheNames) {
    // Each exported name is turned into a string in the order of the macro, so names[i] is the
    // name expected at ordinal i + 1.
    const std::vector<std::string> names = {
#define PARLINK_NAME(name) #name,
        PARLINK_EXPORT_NAMES(PARLINK_NAME)
#undef PARLINK_NAME
    };
    ASSERT_EQ(names.size(), 32u);
    // The comparison is by character code, so upper case sorts before lower case and a new export
    // has to be entered in the macro at that place.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (size_t i = 0; i < names.size(); ++i) {
        FARPROC byName = GetProcAddressW(library_, ce::FromUtf8(names[i]).c_str());
        FARPROC byOrdinal = GetProcAddressW(library_, MAKEINTRESOURCE(i + 1));
        // Checked before the comparison, because two failed lookups would both give null and count
        // as equal.
        ASSERT_NE(byName, nullptr) << names[i];
        EXPECT_EQ(byOrdinal, byName) << "ordinal " << i + 1 << " is not " << names[i];
    }
    // 33 and 0 are the neighbours of the valid range 1 to 32.
    EXPECT_EQ(GetProcAddressW(library_, MAKEINTRESOURCE(33)), nullptr);
    EXPECT_EQ(GetProcAddressW(library_, MAKEINTRESOURCE(0)), nullptr);
}

// The library's own code stays hidden, so it never mixes with the code of the process that
// loads it.
TEST(ParlinkLibraryFile, DefinesOnlyTheExportsTheirOrdinalsItsEntryPointAndTheTestHooks) {
    // A plain TEST without the fixture: it reads the symbol table of the built file and needs
    // neither a device nor a loaded library.
    std::set<std::string> expected = {"DllMain", PARLINK_TIMING_HOOK, PARLINK_STATE_HOOK};
    int ordinal = 0;
// Every export adds two symbols, its name and a numbered one. The counter is raised before use, so
// the first name in the macro goes with ce_ordinal_1 and the last with ce_ordinal_32.
#define PARLINK_EXPECT_SYMBOL(name) \
    expected.insert(#name);         \
    expected.insert("ce_ordinal_" + std::to_string(++ordinal));
    PARLINK_EXPORT_NAMES(PARLINK_EXPECT_SYMBOL)
#undef PARLINK_EXPECT_SYMBOL

    const std::string command = std::string("nm -D --defined-only ") + PARLINK_DLL;
    FILE* listing = popen(command.c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (fgets(line, sizeof(line), listing)) {
        char type = 0;
        char name[400] = {};
        // The address is skipped and not counted, so a full line gives 2. The width 399 leaves
        // room for the terminating zero in name.
        if (sscanf(line, "%*s %c %399s", &type, name) == 2 &&
            (type == 'T' || type == 'D' || type == 'B')) {
            defined.insert(name);
        }
    }
    // A failed nm could leave the set empty or short; its exit status is checked first so that
    // this is not reported as missing exports.
    ASSERT_EQ(pclose(listing), 0);
    EXPECT_EQ(defined, expected);
}

}  // namespace
}  // namespace parlinktest
