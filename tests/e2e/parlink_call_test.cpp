// The telephony library on a real device: a program of the device loads the installed
// "ParlinkDll.dll" by its path, switches its log on and starts the line; a call that
// `handheld phone` makes arrive and ring is answered by the program on the first ring, connects
// and is ended by the remote side. The program reports the events it received, and the library's
// log "\parlinkdll.txt" tells the same story.
#include "device_scenario.h"

#include <sys/stat.h>

namespace e2e {
namespace {

constexpr char kReport[] = "parlink_probe.txt";

class ParlinkCall : public DeviceScenario {
  protected:
    // The report's text once it holds `line`; fails the test after about ten seconds.
    std::string AwaitReport(const std::string& line) {
        std::string report;
        for (int attempt = 0; attempt < 400; ++attempt) {
            report = ReadHostFile(kReport);
            if (report.find(line + "\n") != std::string::npos) return report;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "the report never said \"" << line << "\":\n" << report;
        return report;
    }
};

TEST_F(ParlinkCall, AProgramFollowsACallThroughTheInstalledLibrary) {
    // The device and its server alone, then Sonvane installed: no monitor runs beside the
    // program, so the call has only one follower.
    RunOk({"run", "--headless", "--bare", "--profile", "qvga"});
    RunOk({"install"});
    const std::string probe = handheldtest::ReadFile(PARLINK_PROBE);
    ASSERT_FALSE(probe.empty());
    WriteHostFile("Windows/parlinkprobe.exe", probe.data(), probe.size());
    chmod(HostPath("Windows/parlinkprobe.exe").c_str(), 0755);
    RunOk({"phone", "ring-period", "never"});

    RunOk({"start", "\\Windows\\parlinkprobe.exe", "\\Program Files\\Sonvane\\ParlinkDll.dll"});
    AwaitReport("init 0");
    RunOk({"phone", "incoming", "+15551234"});
    RunOk({"phone", "ring"});
    AwaitReport("event 2 1 01");
    RunOk({"phone", "remote-hangup"});
    const std::string report = AwaitReport("done");

    // Events 0 (the caller id with its zero), 7, 2 and 3 (no call left), and the answer the
    // program gave from inside the ring event.
    EXPECT_EQ(report,
              "init 0\n"
              "event 0 10 2b313535353132333400\n"
              "event 7 0 \n"
              "answer 0\n"
              "event 2 1 01\n"
              "event 3 1 00\n"
              "done\n");

    const Result log = Run({"log", "parlinkdll.txt"});
    ASSERT_EQ(log.exitCode, 0) << log.err;
    size_t at = 0;
    for (const char* line :
         {"] TAPI: ++NetworkInit\n", "] FindTSPLine (0) [Cellular Line]\n",
          "] TAPI: Network Module was successfullly initialized.\n",
          "] TAPI: NetworkEvent - incoming call.\n",
          "] NetworkEvent [0], size=10, callback_ptr = ", "] TAPI: NetworkEvent - RING.\n",
          "] TAPI: ++NetworkAnswerCall\n", "] TAPI: NetworkEvent - Offering call connected.\n",
          "] TAPI: NetworkEvent - Hang-up call calls=0.\n", "] TAPI: ++NetworkDeinit\n",
          "] TAPI: --TapiEventThread\n", "] TAPI: --NetworkDeinit\n"}) {
        const size_t found = log.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "not in order: " << line << "\n" << log.out;
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
}  // namespace e2e
