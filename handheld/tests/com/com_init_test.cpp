// CoInitializeEx and CoUninitialize: the answers for a thread's first and later initialisations,
// the other model, bad arguments, threads on their own, and failures injected through the
// device's fault plan, from the automation endpoint and from `handheld com fail`.
#include "automation/automation_client.h"
#include "tests/support/handheld_runner.h"
#include "tests/support/in_process_device.h"

#include <ce/com.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

struct Step {
    const char* what;
    void* reserved;
    DWORD model;
    HRESULT expected;
};

TEST(ComInit, AThreadCountsItsInitialisationsAndKeepsItsModel) {
    int dummy = 0;
    const Step steps[] = {
        {"a reserved pointer", &dummy, COINIT_MULTITHREADED, E_INVALIDARG},
        {"an unknown flag", nullptr, 0x40, E_INVALIDARG},
        {"the first", nullptr, COINIT_MULTITHREADED, S_OK},
        {"again with the same model", nullptr, COINIT_MULTITHREADED, S_FALSE},
        {"with the other model", nullptr, COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(CoInitializeEx(step.reserved, step.model), step.expected) << step.what;
    }
    // Another thread starts on its own.
    HRESULT other = E_FAIL;
    std::thread([&other] { other = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }).join();
    EXPECT_EQ(other, S_OK);

    // Two successes taken back: the thread starts afresh, with either model.
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one more than there were: nothing happens
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

class ComFault : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

TEST_F(ComFault, AnInjectedFailureIsTheAnswerAndLeavesTheThreadUninitialised) {
    struct Case {
        const char* what;
        uint32_t error;
        HRESULT expected;
    } cases[] = {
        {"a Win32 error number", ERROR_NOT_READY, HRESULT_FROM_WIN32(ERROR_NOT_READY)},
        {"an HRESULT", static_cast<uint32_t>(E_FAIL), E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(automation_.SetFault("com", "CoInitializeEx", c.error, 1), 0u);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), c.expected);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // the first that worked
        CoUninitialize();
    }
}

TEST_F(ComFault, TheComFailCommandArmsAndClearsIt) {
    const std::filesystem::path scratch = std::filesystem::path(device_.root()) / "scratch";
    std::filesystem::create_directories(scratch);
    auto run = [&](const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(device_.root(), scratch, words);
    };
    handheldtest::Result armed = run({"com", "fail", "CoInitializeEx", "ERROR_BUSY"});
    ASSERT_EQ(armed.exitCode, 0) << armed.err;
    EXPECT_EQ(armed.out, "{\"fail\":\"CoInitializeEx\",\"error\":170,\"count\":0}\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), HRESULT_FROM_WIN32(ERROR_BUSY));
    }
    EXPECT_NE(run({"com", "fail", "CoCreateInstance", "ERROR_BUSY"}).exitCode, 0);
    EXPECT_EQ(run({"com", "fail", "clear"}).out, "{\"fail\":null}\n");
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

}  // namespace
