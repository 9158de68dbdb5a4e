// `handheld phone …` against a device served in the test process: the modem as JSON, a call the
// command makes arrive and end, a failure armed for a program's next request, the outbox, and
// the arguments the command refuses without touching the phone.
#include "tests/support/command_on_device.h"

#include <ce/comm.h>
#include <ce/files.h>
#include <ce/sms.h>
#include <ce/tapi.h>
#include <ce/threads.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using handheldtest::Result;

// Runs `handheld phone` commands against an in-process device and compares their output, exit
// codes and error text with exact expectations. Some tests stay on the command side, while others
// also act as a device program through the TAPI, SMS and file calls, so that an effect made on one
// side is observed on the other. Where a program is needed, OpenLine comes first, and its line
// handle or application handle carries the later requests and messages. Its ASSERT macros only
// return from OpenLine itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
class PhoneCommand : public handheldtest::CommandOnDevice {
  protected:
    // The program's side: a line application with the first line open as owner.
    static void OpenLine(HLINEAPP& app, HLINE& line) {
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof params;
        // With the event option, messages are fetched through lineGetMessage, which is why no
        // callback is passed below.
        params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
        DWORD version = TAPI_CURRENT_VERSION, devices = 0;
        ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, u"test", &devices, &version, &params),
                  0);
        ASSERT_EQ(lineOpen(app, 0, &line, TAPI_VERSION2_0, 0, 0, LINECALLPRIVILEGE_OWNER,
                           LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0);
    }
};

// Deliberately an unfinished JSON object: it ends after the lines array, so each expected status
// can append its own calls and settings. It must stay above kIdle, which is built from it during
// initialization in this file.
const std::string kLines =
    "{\"lines\":[{\"device\":0,\"name\":\"Cellular Line\",\"voice\":true,\"data\":true,"
    "\"bearerModes\":1,\"maxRate\":9600,\"mediaModes\":20,\"opens\":0}],";
const std::string kIdle = kLines +
                          "\"calls\":[],\"mute\":false,\"radio\":\"on\",\"registration\":\"home\","
                          "\"operator\":\"Handheld Mobile\",\"signal\":49152,\"replyDelay\":5,"
                          "\"ringPeriod\":4000,\"pendingReplies\":0}\n";

TEST_F(PhoneCommand, StatusFollowsACallFromArrivalToItsEnd) {
    EXPECT_EQ(Ok({"phone", "status"}), kIdle);
    EXPECT_EQ(Ok({"phone", "incoming", "+15551234", "--no-caller-id"}),
              "{\"call\":257,\"number\":\"+15551234\",\"callerId\":false}\n");
    EXPECT_EQ(Ok({"phone", "ring"}), "{\"ring\":true}\n");
    // The count of rings is 2 after a single `ring` command, so it is not simply the number of
    // those commands.
    EXPECT_EQ(Ok({"phone", "status"}),
              kLines +
                  "\"calls\":[{\"handle\":257,\"device\":0,\"state\":\"offering\","
                  "\"number\":\"+15551234\",\"incoming\":true,\"held\":false,\"callerId\":false,"
                  "\"media\":\"voice\",\"rings\":2,\"digitsSent\":\"\"}],\"mute\":false,"
                  "\"radio\":\"on\",\"registration\":\"home\",\"operator\":\"Handheld Mobile\","
                  "\"signal\":49152,\"replyDelay\":5,\"ringPeriod\":4000,\"pendingReplies\":0}\n");
    EXPECT_EQ(Ok({"phone", "remote-hangup", "--call", "257"}),
              "{\"hungUp\":true,\"busy\":false}\n");
    // The ended call must leave the list entirely, since the status has to match the idle text
    // byte for byte.
    EXPECT_EQ(Ok({"phone", "status"}), kIdle);
}

TEST_F(PhoneCommand, SettingsShowInTheStatus) {
    EXPECT_EQ(Ok({"phone", "radio", "off"}), "{\"radio\":\"off\"}\n");
    EXPECT_EQ(Ok({"phone", "register", "roaming"}), "{\"registration\":\"roaming\"}\n");
    // Hexadecimal input is accepted and echoed in decimal: 0x100 becomes 256.
    EXPECT_EQ(Ok({"phone", "signal", "0x100"}), "{\"signal\":256}\n");
    EXPECT_EQ(Ok({"phone", "reply-delay", "never"}), "{\"replyDelay\":\"never\"}\n");
    EXPECT_EQ(Ok({"phone", "ring-period", "2500"}), "{\"ringPeriod\":2500}\n");
    std::string status = Ok({"phone", "status"});
    // With the radio off, the status reports signal 0 and an empty operator, although 256 was just
    // set; the registration still reads roaming. Only fragments are matched, so the order of
    // fields does not matter here.
    for (const char* part :
         {"\"radio\":\"off\"", "\"registration\":\"roaming\"", "\"operator\":\"\"", "\"signal\":0",
          "\"replyDelay\":\"never\"", "\"ringPeriod\":2500"}) {
        EXPECT_NE(status.find(part), std::string::npos) << part << " in " << status;
    }
    Result refused = Run({"phone", "incoming", "5550001"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("radio is off"), std::string::npos) << refused.err;
}

TEST_F(PhoneCommand, AFailureHitsTheProgramsNextRequest) {
    HLINEAPP app = 0;
    HLINE line = 0;
    ASSERT_NO_FATAL_FAILURE(OpenLine(app, line));
    // The error is printed as an unsigned number: 2147483723 is 0x8000004B. lineMakeCall returns
    // the same bits as a negative LONG, hence the cast in the comparison below.
    EXPECT_EQ(Ok({"phone", "fail", "lineMakeCall", "LINEERR_RESOURCEUNAVAIL"}),
              "{\"fail\":\"lineMakeCall\",\"error\":2147483723,\"count\":0}\n");
    HCALL call = 0;
    EXPECT_EQ(lineMakeCall(line, &call, u"5550001", 0, nullptr), LONG(LINEERR_RESOURCEUNAVAIL));
    EXPECT_EQ(Ok({"phone", "fail", "clear"}), "{\"fail\":null}\n");
    // A positive result is the id of an asynchronous request, not a finished call. TAPI makes the
    // call handle valid only with the successful reply, so it is not used here.
    EXPECT_GT(lineMakeCall(line, &call, u"5550001", 0, nullptr), 0);
    EXPECT_EQ(lineShutdown(app), 0);
}

TEST_F(PhoneCommand, OutboxListsSentMessages) {
    EXPECT_EQ(Ok({"phone", "outbox"}), "{\"messages\":[]}\n");
    SMS_HANDLE sms = 0;
    ASSERT_EQ(SmsOpen(SMS_MSGTYPE_TEXT, SMS_MODE_SEND, &sms, nullptr), S_OK);
    SMS_ADDRESS to{};
    to.smsatAddressType = SMSAT_NATIONAL;
    // Copies 7 UTF-16 units, 14 bytes, without a terminator; the zero-initialized address supplies
    // it.
    std::memcpy(to.ptsAddress, u"5550001", 14);
    TEXT_PROVIDER_SPECIFIC_DATA provider{};
    const std::u16string text = u"Call \"me\" later";
    ASSERT_EQ(SmsSendMessage(sms, nullptr, &to, nullptr, reinterpret_cast<const BYTE*>(text.data()),
                             DWORD(text.size() * 2), reinterpret_cast<const BYTE*>(&provider),
                             sizeof provider, SMSDE_OPTIMAL, 0, nullptr),
              S_OK);
    ASSERT_EQ(SmsClose(sms), S_OK);
    std::string outbox = Ok({"phone", "outbox"});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops before the time value, which differs between runs, and checks that the quotes in
    // the text come out escaped.
    EXPECT_EQ(outbox.rfind("{\"messages\":[{\"id\":1,\"to\":\"5550001\",\"text\":\"Call \\\"me\\\" "
                           "later\",\"time\":\"",
                           0),
              0u)
        << outbox;
}

TEST_F(PhoneCommand, DataTravelsBetweenTheCommandAndAProgramsPort) {
    HLINEAPP app = 0;
    HLINE line = 0;
    ASSERT_NO_FATAL_FAILURE(OpenLine(app, line));
    std::string arrived = Ok({"phone", "incoming", "5550001"});
    // Takes the number after the first colon; stoul stops at the comma that follows, so
    // `{"call":257,` gives 257.
    HCALL call = static_cast<HCALL>(std::stoul(arrived.substr(arrived.find(':') + 1)));
    ASSERT_GT(lineAnswer(call, nullptr, 0), 0);
    // Answering is asynchronous, so messages are drained until the connected state arrives, and
    // others are dropped. The zeroed message makes the first check fail, and each wait is limited
    // to 5000 ms.
    for (LINEMESSAGE m{};
         m.dwMessageID != LINE_CALLSTATE || m.dwParam1 != LINECALLSTATE_CONNECTED;) {
        ASSERT_EQ(lineGetMessage(app, &m, 5000), 0);
    }
    std::vector<unsigned char> record(64);
    auto* id = reinterpret_cast<VARSTRING*>(record.data());
    id->dwTotalSize = 64;
    ASSERT_EQ(lineGetID(0, 0, call, LINECALLSELECT_CALL, id, u"comm/datamodem"), 0);
    DWORD handle = 0;
    // The payload starts at dwStringOffset, counted from the start of the record. It holds a
    // 32-bit handle, which is widened through uintptr_t to the host's pointer size.
    std::memcpy(&handle, record.data() + id->dwStringOffset, sizeof handle);
    HANDLE port = reinterpret_cast<HANDLE>(uintptr_t{handle});

    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port, "AT\x01", 3, &written, nullptr));
    EXPECT_EQ(Ok({"phone", "data-received"}),
              "{\"length\":3,\"text\":\"AT\\u0001\",\"hex\":\"415401\"}\n");
    EXPECT_EQ(Ok({"phone", "data-send", "hello"}), "{\"sent\":5}\n");
    COMMTIMEOUTS timeouts{0, 0, 0, 0, 0};  // a read waits for the first bytes
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    char buffer[16];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(port, buffer, sizeof buffer, &got, nullptr));
    // The buffer is not terminated, so the count read sets the string's length.
    EXPECT_EQ(std::string(buffer, got), "hello");
    EXPECT_TRUE(CloseHandle(port));
    EXPECT_EQ(lineShutdown(app), 0);
}

TEST_F(PhoneCommand, MalformedArgumentsAreRefusedBeforeThePhoneIsTouched) {
    const std::vector<std::vector<std::string>> refused = {
        {"phone", "status", "now"},
        {"phone", "incoming"},
        {"phone", "incoming", ""},
        {"phone", "incoming", std::string(256, '1')},
        {"phone", "incoming", "5550001", "5550002"},
        {"phone", "incoming", "5550001", "--line", "one"},
        {"phone", "incoming", "5550001", "--line", "7"},
        {"phone", "ring", "twice"},
        {"phone", "remote-hangup", "--call", "x"},
        {"phone", "remote-hangup", "--call"},
        {"phone", "digits"},
        {"phone", "digits", "12e"},
        {"phone", "reply-delay", "soon"},
        {"phone", "reply-delay", "-5"},
        {"phone", "ring-period", "0"},
        {"phone", "radio", "dim"},
        {"phone", "register", "5"},
        {"phone", "signal", "65536"},
        {"phone", "data-send"},
        {"phone", "data-send", std::string(2049, 'x')},
        {"phone", "fail", "lineFrob", "1"},
        {"phone", "fail", "lineHold", "LINEERR_NOPE"},
        {"phone", "outbox", "all"},
    };
    for (const auto& words : refused) {
        Result r = Run(words);
        std::string line;
        // Cuts each word to 20 characters so that the 256- and 2049-character arguments keep
        // failure messages readable.
        for (const auto& w : words) line += w.substr(0, 20) + " ";
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_TRUE(r.out.empty()) << line << r.out;
        EXPECT_NE(r.err.find("handheld: "), std::string::npos) << line << r.err;
        // The first newline must be the last character, which means exactly one line. Empty error
        // text would also satisfy this through unsigned wraparound, so the search for the prefix
        // above is what rules it out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": one line, " << r.err;
    }
    // One comparison after all the rows shows that no refused command left a change visible in the
    // status.
    EXPECT_EQ(Ok({"phone", "status"}), kIdle);
}

TEST_F(PhoneCommand, ActionsWithoutTheCallTheyNeedSayWhy) {
    struct Row {
        std::vector<std::string> words;
        const char* why;
    };
    const Row rows[] = {
        {{"phone", "ring"}, "no call is being offered"},
        {{"phone", "remote-answer"}, "no outgoing call"},
        {{"phone", "remote-hangup"}, "no such call"},
        {{"phone", "digits", "1"}, "no connected call"},
        {{"phone", "caller-id"}, "withholds"},
        {{"phone", "data-send", "AT"}, "no connected call"},
        {{"phone", "data-received"}, "no connected call"},
    };
    // The rows share one device, and since each is expected to be refused, none prepares a call
    // for the next. Only a fragment of the reason is matched, and the exit code is the same 2 as
    // for malformed arguments.
    for (const Row& row : rows) {
        Result r = Run(row.words);
        EXPECT_EQ(r.exitCode, 2) << row.words[1];
        EXPECT_NE(r.err.find(row.why), std::string::npos) << row.words[1] << ": " << r.err;
    }
}

}  // namespace
