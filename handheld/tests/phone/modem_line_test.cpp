// The modem's line applications, lines and requests: the message event that stays signalled
// while messages wait, line devices from the profile, one reply per request (delayed, withheld,
// failed), refusals, the radio and the network, SMS and the data port.
#include "modem_fixture.h"

#include <ce/sms.h>

#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <set>
#include <string>

namespace phone_test {
namespace {

constexpr uint32_t kVoice = LINEMEDIAMODE_INTERACTIVEVOICE;
// The modem returns errors as negative numbers, while the LINEERR constants are unsigned with the
// top bit set; the cast makes the two comparable.
constexpr int32_t Err(uint32_t lineError) {
    return static_cast<int32_t>(lineError);
}

class ModemLines : public ModemFixture {
  protected:
    void Arrive() {
        ASSERT_EQ(modem_.Incoming(u"+15551234", true, Modem::kAnyDevice, kVoice, now_), 0u);
    }
    // One-shot faults by operation name, as the device's fault plan gives them.
    void Fail(const std::string& operation, uint32_t error) {
        // Faults wait in the map by name, so several can be armed at once; arming the same name
        // twice keeps only the later error.
        faults_[operation] = error;
        // Returns 0 for "no fault". The error is copied out before its entry is erased, and
        // erasing it is what makes the fault strike once: the next question about the same
        // operation finds nothing.
        modem_.SetFaultCheck([this](std::string_view op) {
            auto it = faults_.find(std::string(op));
            if (it == faults_.end()) return uint32_t{0};
            uint32_t error = it->second;
            faults_.erase(it);
            return error;
        });
    }
    std::map<std::string, uint32_t> faults_;
};

TEST_F(ModemLines, MessageEventStaysSignalledWhileMessagesWait) {
    Client phone = Program(10);
    EXPECT_FALSE(Signalled(phone));
    Arrive();  // three messages: offering, caller id, ring
    LineMessage m{};
    // The event has to be on before each of the three takes and goes off only after the last. A
    // program that reads one message per wake-up would lose the rest if it went off sooner.
    for (int left = 3; left > 0; --left) {
        EXPECT_TRUE(Signalled(phone)) << left << " waiting";
        ASSERT_EQ(modem_.TakeMessage(10, phone.app, m), 0);
    }
    EXPECT_FALSE(Signalled(phone));
    // Taking from an empty queue is an error and not a wait; the fixture's Messages relies on this
    // to stop.
    EXPECT_EQ(modem_.TakeMessage(10, phone.app, m), Err(LINEERR_OPERATIONFAILED));
    // The next ring is a new message after the queue ran empty, so it has to switch the event on
    // again.
    After(4000);
    EXPECT_TRUE(Signalled(phone));
    // Another process cannot read this application's messages.
    EXPECT_EQ(modem_.TakeMessage(11, phone.app, m), Err(LINEERR_INVALAPPHANDLE));
}

TEST_F(ModemLines, EveryRequestHasExactlyOneReply) {
    Client phone = Program(10);
    Arrive();
    // The handle comes from the modem's status, as no message has been described yet that would
    // give the call a name.
    uint32_t call = modem_.Status().calls.at(0).handle;
    Messages(phone);
    Request(modem_.Answer(10, call, now_));
    After(5);
    // Two requests are pending at the same time; their replies come in the order in which they
    // were made.
    Request(modem_.Hold(10, call, now_));
    Request(modem_.SetMuteState(10, phone.line, LINEMUTESTATE_MUTED, now_));
    After(5);
    // A long wait after everything is answered would bring out a second reply to the same request.
    After(100000);
    Rows replies;
    for (const std::string& row : Messages(phone)) {
        if (row.rfind("REPLY", 0) == 0) replies.push_back(row);
    }
    EXPECT_EQ(replies, (Rows{"REPLY r1 0", "REPLY r2 0", "REPLY r3 0"}));
    EXPECT_EQ(modem_.Status().pendingRequests, 0u);
}

TEST_F(ModemLines, WithheldRepliesComeOnceADelayIsSetAgain) {
    Client phone = Program(10);
    Arrive();
    Messages(phone);
    // With the delay set to never, requests are accepted but neither carried out nor answered.
    modem_.SetReplyDelay(Modem::kNever, now_);
    Request(modem_.Answer(10, modem_.Status().calls.at(0).handle, now_));
    // 60 s at one ring every 4 s makes 15 rings, RING 2 to RING 16. That they go on at all shows
    // that the answer has not taken effect: the call changes together with the reply.
    After(60000);
    EXPECT_EQ(Messages(phone),
              (Rows{"RING 2", "RING 3", "RING 4", "RING 5", "RING 6", "RING 7", "RING 8", "RING 9",
                    "RING 10", "RING 11", "RING 12", "RING 13", "RING 14", "RING 15", "RING 16"}));
    EXPECT_EQ(modem_.Status().pendingRequests, 1u);
    // The new delay counts from the moment it is set, not from the request a minute earlier:
    // nothing after 9 ms, the reply at 10 ms.
    modem_.SetReplyDelay(10, now_);
    After(9);
    EXPECT_EQ(Messages(phone), Rows{});
    After(1);
    EXPECT_EQ(Messages(phone), (Rows{"CALLSTATE A CONNECTED", "REPLY r1 0"}));
}

TEST_F(ModemLines, InjectedFailuresHitTheCallOrItsReplyOnce) {
    Client phone = Program(10);
    Arrive();
    uint32_t call = modem_.Status().calls.at(0).handle;
    Messages(phone);
    // Under the plain operation name the call itself returns the error. No request comes into
    // being, so nothing is registered and the next one is still r1.
    Fail("lineAnswer", LINEERR_RESOURCEUNAVAIL);
    EXPECT_EQ(modem_.Answer(10, call, now_), Err(LINEERR_RESOURCEUNAVAIL));
    After(5);
    EXPECT_EQ(Messages(phone), Rows{});
    // With ".reply" added the request is accepted and the error arrives in its reply. The call
    // stays offered, so it can be answered again.
    Fail("lineAnswer.reply", LINEERR_OPERATIONFAILED);
    Request(modem_.Answer(10, call, now_));
    After(5);
    EXPECT_EQ(Messages(phone), Rows{"REPLY r1 0x80000048"});
    EXPECT_EQ(modem_.Status().calls.at(0).state, uint32_t{LINECALLSTATE_OFFERING});
    Request(modem_.Answer(10, call, now_));  // the fault was used up
    After(5);
    EXPECT_EQ(Messages(phone), (Rows{"CALLSTATE A CONNECTED", "REPLY r2 0"}));
}

// The fail command offers exactly the operations the modem asks the plan about.
TEST_F(ModemLines, EveryOperationAskedOfThePlanIsListed) {
    std::set<std::string> asked;
    // Replaces the fault check by one that only notes the names and never fails anything. It is
    // set before Program, so the operations used to open the line are noted as well.
    modem_.SetFaultCheck([&](std::string_view op) {
        asked.insert(std::string(op));
        return uint32_t{0};
    });
    Client phone = Program(10);
    uint32_t sms = 0, id = 0, value = 0, placed = 0;
    modem_.SmsOpen(10, SMS_MSGTYPE_TEXT, SMS_MODE_SEND, sms);
    modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"5550001", u"x", SMSDE_OPTIMAL, id);
    modem_.SmsClose(10, sms);
    modem_.MakeCall(10, phone.line, u"5550001", kVoice, now_, placed);
    After(5);
    // Ends the outgoing call first, so that it does not stand in the way of the incoming ones.
    modem_.RemoteHangup(true, Modem::kCurrentCall);
    // A held call A, a connected call B and an offered call C, and every request on them.
    auto arrive = [&] {
        Arrive();
        return modem_.Status().calls.back().handle;
    };
    uint32_t a = arrive();
    modem_.Answer(10, a, now_);
    After(5);
    uint32_t b = arrive();
    // Answering b puts a on hold, which gives the three calls their different states.
    modem_.Answer(10, b, now_);
    After(5);
    uint32_t c = arrive();
    // From here on the results are ignored, and many of the calls may well be refused. What counts
    // is only that each operation asks the plan before it returns.
    modem_.Redirect(10, c, u"5550002", now_);
    modem_.SwapHold(10, b, a, now_);
    modem_.Hold(10, b, now_);
    modem_.Unhold(10, a, now_);
    modem_.BlindTransfer(10, b, u"5550002", now_);
    modem_.Drop(10, b, now_);
    handheld::CallFacts facts;
    handheld::LineStatusFacts status;
    ce::PhoneIdentity identity;
    std::u16string name;
    int fd = -1;
    modem_.CallInfo(10, b, facts);
    modem_.DataPortOf(10, b, fd, name);
    modem_.MonitorDigits(10, b, LINEDIGITMODE_DTMF);
    modem_.GenerateDigits(10, b, LINEDIGITMODE_DTMF, u"1", now_);
    modem_.SetCallPrivilege(10, b, LINECALLPRIVILEGE_OWNER);
    modem_.Deallocate(10, a);
    modem_.LineStatus(10, phone.line, status);
    modem_.EquipmentState(10, phone.line, value, value);
    modem_.SetEquipmentState(10, phone.line, LINEEQUIPSTATE_FULL, now_);
    modem_.RegisterStatus(10, phone.line, value);
    modem_.Register(10, phone.line, LINEREGMODE_AUTOMATIC, now_);
    modem_.Unregister(10, phone.line, now_);
    modem_.CurrentOperator(10, phone.line, name);
    modem_.GeneralInfo(10, phone.line, identity);
    modem_.MuteState(10, phone.line, value);
    modem_.SetMuteState(10, phone.line, LINEMUTESTATE_MUTED, now_);
    modem_.SetStatusMessages(10, phone.line, 0, 0);
    ce::LineDeviceProfile caps;
    modem_.DeviceCaps(10, phone.app, 0, TAPI_VERSION2_0, caps);
    const std::set<std::string> listed(std::begin(handheld::kPhoneOperations),
                                       std::end(handheld::kPhoneOperations));
    // This loop puts the name of an unlisted operation into the failure text. The comparison after
    // it also catches a listed operation that was never asked about.
    for (const std::string& op : asked) EXPECT_EQ(listed.count(op), 1u) << op;
    EXPECT_EQ(asked, listed);
}

TEST_F(ModemLines, AFailedMakeCallNeverShowsItsCall) {
    Client phone = Program(10);
    Fail("lineMakeCall.reply", LINEERR_CALLUNAVAIL);
    // Starts at a value other than 0 to show that MakeCall itself clears it when the reply is
    // going to fail.
    uint32_t call = 99;
    Request(modem_.MakeCall(10, phone.line, u"5550001", kVoice, now_, call));
    EXPECT_EQ(call, 0u);
    After(5);
    // The reply is the only message: no DIALING state precedes or follows it, and the call is not
    // in the list either.
    EXPECT_EQ(Messages(phone), Rows{"REPLY r1 0x80000005"});
    EXPECT_TRUE(modem_.Status().calls.empty());
}

TEST_F(ModemLines, ARequestWhoseCallChangedMeanwhileFailsInItsReply) {
    Client phone = Program(10);
    Arrive();
    Messages(phone);
    // The answer is accepted while the call is still offered, and the caller hangs up within the 5
    // ms before it is carried out. The state is looked at again at that point, so the request
    // still gets its one reply, with an error.
    Request(modem_.Answer(10, modem_.Status().calls.at(0).handle, now_));
    modem_.RemoteHangup(false, Modem::kCurrentCall);
    After(5);
    EXPECT_EQ(Messages(phone),
              (Rows{"CALLSTATE A DISCONNECTED NORMAL", "CALLSTATE A IDLE", "REPLY r1 0x8000001c"}));
}

TEST_F(ModemLines, RequestsRefusedAtOnce) {
    Client phone = Program(10);
    Arrive();
    uint32_t offered = modem_.Status().calls.at(0).handle;
    uint32_t placed = 0;
    struct Row {
        const char* what;
        int32_t result;
        uint32_t expected;
    };
    // The calls are made while the table is being filled, from top to bottom, and the loop below
    // only compares. None of them may change the offered call, as the later rows depend on it. Two
    // rows also fix the order of checks: "1" on this call fails for its state but "1x" for its
    // digits, so the digits are looked at first.
    const Row rows[] = {
        {"hold an offered call", modem_.Hold(10, offered, now_), LINEERR_INVALCALLSTATE},
        {"resume a call not held", modem_.Unhold(10, offered, now_), LINEERR_INVALCALLSTATE},
        {"answer an unknown call", modem_.Answer(10, 0x7777, now_), LINEERR_INVALCALLHANDLE},
        {"answer from a process without lines", modem_.Answer(99, offered, now_),
         LINEERR_INVALCALLHANDLE},
        {"dial letters", modem_.MakeCall(10, phone.line, u"call me", kVoice, now_, placed),
         LINEERR_INVALADDRESS},
        {"dial nothing", modem_.MakeCall(10, phone.line, u"", kVoice, now_, placed),
         LINEERR_INVALADDRESS},
        {"dial a fax",
         modem_.MakeCall(10, phone.line, u"5550001", LINEMEDIAMODE_G3FAX, now_, placed),
         LINEERR_INVALMEDIAMODE},
        {"another process's line",
         modem_.MakeCall(11, phone.line, u"5550001", kVoice, now_, placed),
         LINEERR_INVALLINEHANDLE},
        {"digits on an offered call",
         modem_.GenerateDigits(10, offered, LINEDIGITMODE_DTMF, u"1", now_),
         LINEERR_INVALCALLSTATE},
        {"tones that are no digits",
         modem_.GenerateDigits(10, offered, LINEDIGITMODE_DTMF, u"1x", now_), LINEERR_INVALDIGITS},
        {"unknown digit mode", modem_.MonitorDigits(10, offered, 0x100), LINEERR_INVALDIGITMODE},
        {"privilege none", modem_.SetCallPrivilege(10, offered, LINECALLPRIVILEGE_NONE),
         LINEERR_INVALCALLPRIVILEGE},
        {"redirect a connected call's number", modem_.Redirect(10, offered, u"", now_),
         LINEERR_INVALADDRESS},
    };
    for (const Row& row : rows) EXPECT_EQ(row.result, Err(row.expected)) << row.what;
    // A request that is refused at once leaves nothing behind that could be answered later.
    EXPECT_EQ(modem_.Status().pendingRequests, 0u);

    // A second call is placed only while no other is connected or being set up.
    Request(modem_.Answer(10, offered, now_));
    After(5);
    EXPECT_EQ(modem_.MakeCall(10, phone.line, u"5550001", kVoice, now_, placed),
              Err(LINEERR_CALLUNAVAIL));
    // The handle variable is 0 after a refusal, so a program cannot take an old value for a new
    // call.
    EXPECT_EQ(placed, 0u);
}

TEST_F(ModemLines, LineDevicesComeFromTheProfile) {
    ce::PhoneProfile profile;
    // Two lines, with values for the second that differ from the usual ones, so that a mix-up of
    // devices 0 and 1 would show.
    profile.lines = {ce::LineDeviceProfile{}, ce::LineDeviceProfile{u"cellular line", 1, 9599, 4}};
    // A modem of its own with another profile; these checks need no message event, so the callback
    // is null.
    Modem modem(profile, now_, nullptr);
    uint32_t app = 0, devices = 0, version = 0;
    ASSERT_EQ(modem.Initialize(5, 1, app, devices), 0);
    EXPECT_EQ(devices, 2u);
    ce::LineDeviceProfile caps;
    ASSERT_EQ(modem.DeviceCaps(5, app, 1, TAPI_VERSION2_0, caps), 0);
    EXPECT_EQ(caps.name, u"cellular line");
    EXPECT_EQ(caps.maxRate, 9599u);
    // Two devices have the numbers 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(modem.DeviceCaps(5, app, 2, TAPI_VERSION2_0, caps), Err(LINEERR_BADDEVICEID));
    // The high half of a version is the major number: the range 1.4 to 3.0 contains 2.0, which is
    // chosen. In the next check the range begins at 2.1, above it, and nothing fits.
    EXPECT_EQ(modem.NegotiateVersion(5, app, 0, 0x00010004, 0x00030000, version), 0);
    EXPECT_EQ(version, uint32_t{TAPI_VERSION2_0});
    EXPECT_EQ(modem.NegotiateVersion(5, app, 0, 0x00020001, 0x00030000, version),
              Err(LINEERR_INCOMPATIBLEAPIVERSION));

    // A device without a phone module still takes applications, with no line devices.
    ce::PhoneProfile noPhone;
    noPhone.lines.clear();
    Modem none(noPhone, now_, nullptr);
    // Starting the application succeeds with 0 devices; only opening a line fails, even for device
    // 0.
    ASSERT_EQ(none.Initialize(5, 1, app, devices), 0);
    EXPECT_EQ(devices, 0u);
    uint32_t line = 0;
    EXPECT_EQ(none.Open(5, app, 0, TAPI_VERSION2_0, 0, LINECALLPRIVILEGE_OWNER, kVoice, line),
              Err(LINEERR_BADDEVICEID));
}

TEST_F(ModemLines, OpenChecksPrivilegesAndMedia) {
    uint32_t app = 0, devices = 0, line = 0;
    ASSERT_EQ(modem_.Initialize(10, 1, app, devices), 0);
    struct Row {
        uint32_t privileges, media;
        int32_t expected;
    };
    // Media modes matter only to an owner: none and monitor open with 0, owner does not.
    // Privileges must not be empty, and none cannot be combined with another.
    const Row rows[] = {
        {LINECALLPRIVILEGE_NONE, 0, 0},
        {LINECALLPRIVILEGE_MONITOR, 0, 0},
        {LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR, kVoice, 0},
        {0, kVoice, Err(LINEERR_INVALPRIVSELECT)},
        {LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_OWNER, kVoice, Err(LINEERR_INVALPRIVSELECT)},
        {LINECALLPRIVILEGE_OWNER, 0, Err(LINEERR_INVALMEDIAMODE)},
        {LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_G3FAX, Err(LINEERR_INVALMEDIAMODE)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(modem_.Open(10, app, 0, TAPI_VERSION2_0, 0, row.privileges, row.media, line),
                  row.expected)
            << row.privileges << " " << row.media;
    }
}

TEST_F(ModemLines, RingsReachOnlyLinesThatAskForThem) {
    Client quiet = Program(10);
    Client ringing = Program(11);
    // This mask leaves out ringing, so the program gets the two messages about the call, offering
    // and caller id, but no ring.
    EXPECT_EQ(modem_.SetStatusMessages(10, quiet.line, LINEDEVSTATE_CONNECTED, 0), 0);
    EXPECT_EQ(modem_.SetStatusMessages(11, ringing.line, 0x0004058E, LINEADDRESSSTATE_OTHER), 0);
    // A mask with an unknown bit is refused and leaves the earlier one in force, as the ring that
    // still arrives below shows.
    EXPECT_EQ(modem_.SetStatusMessages(11, ringing.line, 0x02000000, 0),
              Err(LINEERR_INVALLINESTATE));
    Arrive();
    EXPECT_EQ(Messages(quiet).size(), 2u);
    EXPECT_EQ(Messages(ringing).back(), "RING 1");
}

TEST_F(ModemLines, ClosingAndEndingStopTheMessages) {
    Client closed = Program(10);
    Client gone = Program(11);
    Client stays = Program(12);
    // The first of three ways to stop the messages: closing the line, the process ending, and
    // shutting the application down. After a close the application still exists and simply finds
    // no messages, whereas the other program's application handle is no longer valid.
    EXPECT_EQ(modem_.Close(10, closed.line), 0);
    EXPECT_EQ(modem_.Close(10, closed.line), Err(LINEERR_INVALLINEHANDLE));
    modem_.ProcessGone(11);
    Arrive();
    EXPECT_EQ(Messages(closed), Rows{});
    EXPECT_EQ(Messages(stays).size(), 3u);
    LineMessage m{};
    EXPECT_EQ(modem_.TakeMessage(11, gone.app, m), Err(LINEERR_INVALAPPHANDLE));
    EXPECT_EQ(modem_.Shutdown(12, stays.app), 0);
    EXPECT_EQ(modem_.Status().calls.size(), 1u);  // the network's call goes on unseen
    // Checks that all three ways gave their line back.
    EXPECT_EQ(modem_.Status().lines.at(0).opens, 0u);
}

TEST_F(ModemLines, RadioOffEndsCallsAndIsAnnouncedToEveryLine) {
    Client phone = Program(10);
    Arrive();
    Messages(phone);
    EXPECT_EQ(modem_.SetRadio(false), 0u);
    // The state of the radio is told first and the loss of the call after it, with UNAVAIL as the
    // reason.
    EXPECT_EQ(Messages(phone),
              (Rows{"EQUIPSTATE 1", "CALLSTATE A DISCONNECTED UNAVAIL", "CALLSTATE A IDLE"}));
    // No call can arrive while the radio is off.
    EXPECT_EQ(modem_.Incoming(u"+15551234", true, Modem::kAnyDevice, kVoice, now_),
              uint32_t{ERROR_NOT_READY});
    uint32_t state = 0, support = 0;
    ASSERT_EQ(modem_.EquipmentState(10, phone.line, state, support), 0);
    EXPECT_EQ(state, uint32_t{LINEEQUIPSTATE_MINIMUM});
    EXPECT_EQ(support, uint32_t{LINERADIOSUPPORT_OFF});

    // The program switches it on again; the change comes before the reply.
    Request(modem_.SetEquipmentState(10, phone.line, LINEEQUIPSTATE_FULL, now_));
    After(5);
    EXPECT_EQ(Messages(phone), (Rows{"EQUIPSTATE 5", "REPLY r1 0"}));
    // A value that is no equipment state is refused at once and makes no request.
    EXPECT_EQ(modem_.SetEquipmentState(10, phone.line, 6, now_), Err(LINEERR_INVALPARAM));
}

TEST_F(ModemLines, RegistrationOperatorSignalAndMute) {
    Client phone = Program(10);
    std::u16string name;
    ASSERT_EQ(modem_.CurrentOperator(10, phone.line, name), 0);
    EXPECT_EQ(name, u"Handheld Mobile");

    // Leaving the network takes effect with the reply. After it there is no operator to name and
    // the signal level reads 0.
    Request(modem_.Unregister(10, phone.line, now_));
    After(5);
    EXPECT_EQ(Messages(phone), (Rows{"REGISTERSTATE 3", "REPLY r1 0"}));
    EXPECT_EQ(modem_.CurrentOperator(10, phone.line, name), Err(LINEERR_OPERATIONFAILED));
    handheld::LineStatusFacts facts;
    ASSERT_EQ(modem_.LineStatus(10, phone.line, facts), 0);
    EXPECT_EQ(facts.signalLevel, 0u);

    Request(modem_.Register(10, phone.line, LINEREGMODE_AUTOMATIC, now_));
    After(5);
    EXPECT_EQ(Messages(phone), (Rows{"REGISTERSTATE 5", "REPLY r2 0"}));
    EXPECT_EQ(modem_.SetRegistration(6), 0u);
    // The refused value sends no message, so only the change to 6 is found below.
    EXPECT_EQ(modem_.SetRegistration(9), uint32_t{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(Messages(phone), Rows{"REGISTERSTATE 6"});
    uint32_t status = 0;
    ASSERT_EQ(modem_.RegisterStatus(10, phone.line, status), 0);
    EXPECT_EQ(status, 6u);

    // 65535 is the highest level allowed and 65536 is refused, which is why a single SIGNAL row
    // follows.
    EXPECT_EQ(modem_.SetSignal(65535), 0u);
    EXPECT_EQ(modem_.SetSignal(65536), uint32_t{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(Messages(phone), Rows{"SIGNAL 65535"});
    ASSERT_EQ(modem_.LineStatus(10, phone.line, facts), 0);
    EXPECT_EQ(facts.signalLevel, 65535u);

    uint32_t mute = 0;
    Request(modem_.SetMuteState(10, phone.line, LINEMUTESTATE_MUTED, now_));
    // Read between the request and its reply, to show that the change waits for the reply like any
    // other request.
    ASSERT_EQ(modem_.MuteState(10, phone.line, mute), 0);
    EXPECT_EQ(mute, uint32_t{LINEMUTESTATE_UNMUTED});  // not before the reply
    After(5);
    ASSERT_EQ(modem_.MuteState(10, phone.line, mute), 0);
    EXPECT_EQ(mute, uint32_t{LINEMUTESTATE_MUTED});
    EXPECT_TRUE(modem_.Status().muted);
}

TEST_F(ModemLines, SentTextMessagesGoToTheOutbox) {
    auto sentAt = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    // The send time comes from a wall clock apart from the fake one; fixing it lets the outbox
    // entry be compared exactly.
    modem_.SetWallClock([&] { return sentAt; });
    uint32_t sms = 0, id = 0;
    // The message type has to match the defined name. The next line uses the right one but asks to
    // receive, which is refused with a different error.
    EXPECT_EQ(modem_.SmsOpen(10, u"Text", SMS_MODE_SEND, sms), SMS_E_INVALIDPROTOCOL);
    EXPECT_EQ(modem_.SmsOpen(10, SMS_MSGTYPE_TEXT, SMS_MODE_RECEIVE, sms), E_INVALIDARG);
    ASSERT_EQ(modem_.SmsOpen(10, SMS_MSGTYPE_TEXT, SMS_MODE_SEND, sms), S_OK);
    EXPECT_EQ(modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"+15551234", u"Busy, call later ☺",
                             SMSDE_OPTIMAL, id),
              S_OK);
    // An empty text is a valid message and is kept, while an empty recipient, tried below, is
    // refused.
    EXPECT_EQ(modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"5550002", u"", SMSDE_OPTIMAL, id), S_OK);
    // The handle belongs to the process that opened it, so another process cannot send with it.
    EXPECT_EQ(modem_.SmsSend(11, sms, SMSAT_NATIONAL, u"5550002", u"x", SMSDE_OPTIMAL, id),
              E_INVALIDARG);
    EXPECT_EQ(modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"", u"x", SMSDE_OPTIMAL, id),
              SMS_E_INVALIDADDRESS);
    // The limit is in bytes and a character takes two, so half the limit plus one is the shortest
    // text that is too long.
    EXPECT_EQ(
        modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"5550002",
                       std::u16string(SMS_MAX_MESSAGE_BYTES / 2 + 1, u'a'), SMSDE_OPTIMAL, id),
        SMS_E_TOOMUCHDATA);
    modem_.SetRadio(false);
    EXPECT_EQ(modem_.SmsSend(10, sms, SMSAT_NATIONAL, u"5550002", u"x", SMSDE_OPTIMAL, id),
              SMS_E_RADIOUNAVAILABLE);
    // Closing works with the radio off. The handle is used up by it, so closing twice fails.
    EXPECT_EQ(modem_.SmsClose(10, sms), S_OK);
    EXPECT_EQ(modem_.SmsClose(10, sms), E_INVALIDARG);

    const auto& outbox = modem_.Outbox();
    // Of the six sends above only the two that returned S_OK are kept.
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].id, 1u);
    EXPECT_EQ(outbox[0].recipient, u"+15551234");
    EXPECT_EQ(outbox[0].text, u"Busy, call later ☺");
    EXPECT_EQ(outbox[0].sentAt, sentAt);
    EXPECT_EQ(outbox[1].text, u"");
}

TEST_F(ModemLines, DataPortCarriesBytesBothWaysWhileTheCallIsConnected) {
    Program(10);
    Arrive();
    uint32_t call = modem_.Status().calls.at(0).handle;
    int fd = -1;
    std::u16string name;
    // An offered call has no data port yet; it has to be connected first.
    EXPECT_EQ(modem_.DataPortOf(10, call, fd, name), Err(LINEERR_INVALCALLSTATE));
    Request(modem_.Answer(10, call, now_));
    After(5);
    ASSERT_EQ(modem_.DataPortOf(10, call, fd, name), 0);
    EXPECT_EQ(name, u"DATA0:");

    // What the program writes to its end comes out of DataReceived, and what DataSend puts in is
    // read from the same descriptor, so one descriptor serves both directions.
    ASSERT_EQ(write(fd, "AT+OK", 5), 5);
    std::string received;
    ASSERT_EQ(modem_.DataReceived(Modem::kCurrentCall, received), 0u);
    EXPECT_EQ(received, "AT+OK");
    ASSERT_EQ(modem_.DataSend(call, "CONNECT 9600"), 0u);
    char buffer[32] = {};
    // "CONNECT 9600" is 12 bytes, and no terminating zero travels with it.
    ASSERT_EQ(read(fd, buffer, sizeof buffer), 12);
    EXPECT_EQ(std::string(buffer, 12), "CONNECT 9600");

    // A program's copy of the port reads the end of the stream once the call has ended.
    int copy = dup(fd);
    modem_.RemoteHangup(false, Modem::kCurrentCall);
    EXPECT_EQ(read(copy, buffer, sizeof buffer), 0);
    close(copy);
    // With the call gone there is no current call to send on.
    EXPECT_EQ(modem_.DataSend(Modem::kCurrentCall, "x"), uint32_t{ERROR_NOT_READY});
}

}  // namespace
}  // namespace phone_test
