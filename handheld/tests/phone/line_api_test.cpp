// The line, cellular and SMS functions of libce on a device: a program's line follows a call
// the network starts, the message event stays signalled while messages wait, records of every
// size, the radio's messages, the SMS outbox, and a device without a phone module.
#include "automation/phone_automation.h"
#include "tests/support/in_process_device.h"

#include <ce/comm.h>
#include <ce/files.h>
#include <ce/sms.h>
#include <ce/tapi.h>
#include <ce/threads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using handheld::PhoneAutomation;

// Upper limit for one wait, so that a message that does not come fails the test instead of hanging
// it.
constexpr DWORD kWaitMs = 5000;

// Each test plays both sides of the phone. Through phone_ it acts as the network and the modem;
// through the line functions it is the program, and what one side does is seen on the other. SetUp
// only connects the automation client. StartLine opens the line and stores the event, so it has to
// run before Next or NextOf.
class LineOnDevice : public ::testing::Test {
  protected:
    // The profile selects the kind of device; LineWithoutPhone passes one that has no line.
    explicit LineOnDevice(const std::string& profile = "qvga") : device_(profile) {}

    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    void TearDown() override {
        // app_ is still zero when a test never started the line, as in the SMS test, or failed
        // before it could.
        if (app_ != 0) {
            EXPECT_EQ(lineShutdown(app_), 0);
        }
    }

    // The program's start: an application with its event, the first line opened as owner.
    void StartLine() {
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof params;
        // With this option messages are announced by an event that comes back in params, which is
        // why no callback is passed below.
        params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
        DWORD version = TAPI_CURRENT_VERSION;
        ASSERT_EQ(lineInitializeEx(&app_, nullptr, nullptr, u"test", &devices_, &version, &params),
                  0);
        event_ = params.Handles.hEvent;
        ASSERT_NE(event_, nullptr);
        // The 7 is the callback instance, a value of the program's own that comes back in the
        // line's messages; the incoming call test checks it. Owner privilege is what lets the
        // program answer calls offered on this line.
        ASSERT_EQ(lineOpen(app_, 0, &line_, TAPI_VERSION2_0, 0, 7,
                           LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                           LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0);
    }

    // The next message, as the telephony library takes it: wait on the event, then take one.
    LINEMESSAGE Next() {
        LINEMESSAGE m{};
        // The event stands for a queue that is not empty, so lineGetMessage can follow with a
        // timeout of 0. After a failed wait the zeroed message is returned and the test goes on
        // with a failure recorded.
        EXPECT_EQ(WaitForSingleObject(event_, kWaitMs), WAIT_OBJECT_0);
        EXPECT_EQ(lineGetMessage(app_, &m, 0), 0);
        return m;
    }
    // Messages up to and including the first one with this identifier.
    LINEMESSAGE NextOf(DWORD id) {
        // Messages with other identifiers are dropped, so a test that checks exact order must use
        // Next. The limit ends the search when other messages keep coming.
        for (int i = 0; i < 32; ++i) {
            LINEMESSAGE m = Next();
            if (m.dwMessageID == id) return m;
        }
        ADD_FAILURE() << "no message " << id;
        return LINEMESSAGE{};
    }

    // Members are built in this order and destroyed in reverse: phone_ is built on automation_,
    // and both are gone before the device they talk to.
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
    PhoneAutomation phone_{automation_};
    HLINEAPP app_ = 0;
    HLINE line_ = 0;
    DWORD devices_ = 0;
    HANDLE event_ = nullptr;
};

TEST_F(LineOnDevice, CapabilitiesAnswerTheNeededSizeThenTheName) {
    StartLine();
    EXPECT_EQ(devices_, 1u);
    // A record of 292 bytes is accepted but has no room for the name: the call succeeds, reports a
    // name size of 0 and says in dwNeededSize how much it wants.
    std::vector<unsigned char> record(292);
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(record.data());
    caps->dwTotalSize = 292;
    ASSERT_EQ(lineGetDevCaps(app_, 0, TAPI_VERSION2_0, 0, caps), 0);
    EXPECT_EQ(caps->dwBearerModes, DWORD{LINEBEARERMODE_VOICE});
    EXPECT_EQ(caps->dwMaxRate, 9600u);
    EXPECT_EQ(caps->dwMediaModes, DWORD{LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM});
    EXPECT_EQ(caps->dwLineNameSize, 0u);
    ASSERT_GT(caps->dwNeededSize, 292u);

    record.assign(caps->dwNeededSize, 0);
    // assign may move the vector's memory and has zeroed it, so the pointer and dwTotalSize must
    // both be set again.
    caps = reinterpret_cast<LINEDEVCAPS*>(record.data());
    caps->dwTotalSize = static_cast<DWORD>(record.size());
    ASSERT_EQ(lineGetDevCaps(app_, 0, TAPI_VERSION2_0, 0, caps), 0);
    // The offset counts bytes from the start of the record, and the size is in bytes with the
    // closing zero. "Cellular Line" has 13 characters, so the size is 28 and 28 / 2 - 1 gives 13.
    std::u16string name(reinterpret_cast<const char16_t*>(record.data() + caps->dwLineNameOffset),
                        caps->dwLineNameSize / 2 - 1);
    EXPECT_EQ(name, u"Cellular Line");
}

TEST_F(LineOnDevice, AnIncomingCallIsFollowedAnsweredAndEnded) {
    StartLine();
    ASSERT_EQ(lineSetStatusMessages(line_, 0x0004058E, LINEADDRESSSTATE_OTHER), 0);
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);

    // From here Next checks the exact order: offering, caller id, ring. hDevice holds the call in
    // the first message but the line in the ring.
    LINEMESSAGE offered = NextOf(LINE_CALLSTATE);
    EXPECT_EQ(offered.dwParam1, DWORD{LINECALLSTATE_OFFERING});
    EXPECT_EQ(offered.dwCallbackInstance, 7u);
    HCALL call = offered.hDevice;
    LINEMESSAGE info = Next();
    EXPECT_EQ(info.dwMessageID, DWORD{LINE_CALLINFO});
    EXPECT_EQ(info.dwParam1, DWORD{LINECALLINFOSTATE_CALLERID});
    LINEMESSAGE ring = Next();
    EXPECT_EQ(ring.dwMessageID, DWORD{LINE_LINEDEVSTATE});
    EXPECT_EQ(ring.dwParam1, DWORD{LINEDEVSTATE_RINGING});
    EXPECT_EQ(ring.hDevice, line_);

    std::vector<unsigned char> record(584);
    auto* callInfo = reinterpret_cast<LINECALLINFO*>(record.data());
    callInfo->dwTotalSize = 584;
    ASSERT_EQ(lineGetCallInfo(call, callInfo), 0);
    EXPECT_EQ(callInfo->dwMediaMode, DWORD{LINEMEDIAMODE_INTERACTIVEVOICE});
    // Nine characters and the closing zero make ten UTF-16 units, 20 bytes.
    EXPECT_EQ(callInfo->dwCallerIDSize, 20u);
    EXPECT_EQ(std::u16string(
                  reinterpret_cast<const char16_t*>(record.data() + callInfo->dwCallerIDOffset)),
              u"+15551234");

    // A positive result is only a request number. The outcome comes later in a LINE_REPLY that
    // carries this number and 0 for success, after the change of state it caused. NextOf passes
    // over a ring still queued.
    LONG request = lineAnswer(call, nullptr, 0);
    ASSERT_GT(request, 0);
    LINEMESSAGE connected = NextOf(LINE_CALLSTATE);
    EXPECT_EQ(connected.dwParam1, DWORD{LINECALLSTATE_CONNECTED});
    LINEMESSAGE reply = Next();
    EXPECT_EQ(reply.dwMessageID, DWORD{LINE_REPLY});
    EXPECT_EQ(reply.dwParam1, DWORD(request));
    EXPECT_EQ(reply.dwParam2, 0u);

    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    // A hangup by the far side gives two states, disconnected and then idle. The handle stays the
    // program's until lineDeallocateCall, and after that the same query is refused.
    LINEMESSAGE ended = Next();
    EXPECT_EQ(ended.dwParam1, DWORD{LINECALLSTATE_DISCONNECTED});
    EXPECT_EQ(ended.dwParam2, DWORD{LINEDISCONNECTMODE_NORMAL});
    EXPECT_EQ(Next().dwParam1, DWORD{LINECALLSTATE_IDLE});
    EXPECT_EQ(lineDeallocateCall(call), 0);
    EXPECT_EQ(lineGetCallInfo(call, callInfo), LONG(LINEERR_INVALCALLHANDLE));
}

TEST_F(LineOnDevice, TheEventStaysSignalledWhileMessagesWait) {
    StartLine();
    EXPECT_EQ(WaitForSingleObject(event_, 0), DWORD{WAIT_TIMEOUT});
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);  // offering, caller id, ring
    LINEMESSAGE m{};
    for (int left = 3; left > 0; --left) {
        // Waits of 0 only look at the event, so all three messages must be queued when Incoming
        // returns. An event that was used up by one wait would pass the first round and fail the
        // second.
        ASSERT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0) << left << " waiting";
        ASSERT_EQ(lineGetMessage(app_, &m, 0), 0);
    }
    // Taking the last message clears the event, and a read of the empty queue with no timeout
    // fails at once.
    EXPECT_EQ(WaitForSingleObject(event_, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(lineGetMessage(app_, &m, 0), LONG(LINEERR_OPERATIONFAILED));
}

TEST_F(LineOnDevice, GetMessageWaitsForTheNextMessage) {
    StartLine();
    LINEMESSAGE m{};
    // A timeout on an empty queue gives the same error as a read that does not wait at all.
    EXPECT_EQ(lineGetMessage(app_, &m, 20), LONG(LINEERR_OPERATIONFAILED));
    // Signal changes are asked for before the thread starts, so the change cannot come too early
    // to be reported.
    ASSERT_EQ(lineSetStatusMessages(line_, LINEDEVSTATE_SIGNAL, 0), 0);
    std::thread network([&] {
        // A connection of its own: the automation client is not shared between threads.
        handheld::AutomationClient other;
        std::string error;
        ASSERT_TRUE(other.Connect(device_.root(), error));
        PhoneAutomation(other).Set(proto::kPhoneSignal, 1000);
    });
    // The message may arrive before this call or while it waits; both must deliver it.
    ASSERT_EQ(lineGetMessage(app_, &m, kWaitMs), 0);
    network.join();
    EXPECT_EQ(m.dwMessageID, DWORD{LINE_LINEDEVSTATE});
    EXPECT_EQ(m.dwParam1, DWORD{LINEDEVSTATE_SIGNAL});
    EXPECT_EQ(m.dwParam2, 1000u);
}

// With replies at once, a second thread of the program takes the new call's first messages
// while lineMakeCall is still on its way back: the handle must be in place by then.
TEST_F(LineOnDevice, MakeCallWritesTheHandleBeforeAnotherThreadSeesTheCall) {
    StartLine();
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, 0), 0u);
    // The outcome depends on how the two threads happen to run, so the call is placed several
    // times.
    for (int round = 0; round < 10; ++round) {
        HCALL placed = 0;  // written by lineMakeCall, read by the taker without other ordering
        HCALL seen = 0, known = 0;
        std::thread taker([&] {
            LINEMESSAGE m{};
            // Other messages are skipped. The loop ends at the first call state, or when kWaitMs
            // passes without a message.
            while (lineGetMessage(app_, &m, kWaitMs) == 0) {
                if (m.dwMessageID == LINE_CALLSTATE) {
                    seen = m.hDevice;
                    // This copies the handle at the very moment the message is seen. Reading
                    // placed after the join would prove nothing, since lineMakeCall has returned
                    // by then.
                    known = placed;
                    return;
                }
            }
        });
        LONG request = lineMakeCall(line_, &placed, u"+15550100", 0, nullptr);
        taker.join();
        ASSERT_GT(request, 0) << "round " << round;
        ASSERT_NE(seen, 0u) << "round " << round;
        EXPECT_EQ(known, seen) << "round " << round;
        ASSERT_GT(lineDrop(placed, nullptr, 0), 0);
        DWORD state = 0;
        // States from the time before the drop can still be queued, so several may have to be read
        // before idle. The call is then released, and the next round starts without it.
        for (int i = 0; i < 8 && state != LINECALLSTATE_IDLE; ++i) {
            state = NextOf(LINE_CALLSTATE).dwParam1;
        }
        ASSERT_EQ(state, DWORD{LINECALLSTATE_IDLE});
        ASSERT_EQ(lineDeallocateCall(placed), 0);
    }
}

TEST_F(LineOnDevice, ALongCallerIdNeedsALargerRecord) {
    StartLine();
    const std::u16string number(200, u'7');
    ASSERT_EQ(phone_.Incoming(number), 0u);
    HCALL call = NextOf(LINE_CALLSTATE).hDevice;
    std::vector<unsigned char> record(584);
    auto* callInfo = reinterpret_cast<LINECALLINFO*>(record.data());
    callInfo->dwTotalSize = 584;
    // Unlike the missing name in lineGetDevCaps, a caller id that does not fit is an error here.
    // dwNeededSize is filled in all the same, and the second try uses it.
    ASSERT_EQ(lineGetCallInfo(call, callInfo), LONG(LINEERR_STRUCTURETOOSMALL));
    DWORD needed = callInfo->dwNeededSize;
    // 200 characters and the closing zero are 201 units, 402 bytes, added to the fixed part of the
    // record.
    EXPECT_EQ(needed, sizeof(LINECALLINFO) + 402u);
    record.assign(needed, 0);
    callInfo = reinterpret_cast<LINECALLINFO*>(record.data());
    callInfo->dwTotalSize = needed;
    ASSERT_EQ(lineGetCallInfo(call, callInfo), 0);
    EXPECT_EQ(callInfo->dwCallerIDSize, 402u);
}

TEST_F(LineOnDevice, RadioSignalOperatorAndIdentity) {
    StartLine();
    // Switching the radio off from the modem's side must show both in the message and in the
    // direct query.
    ASSERT_EQ(phone_.Set(proto::kPhoneRadio, 0), 0u);
    LINEMESSAGE equip = NextOf(LINE_DEVSPECIFIC);
    EXPECT_EQ(equip.dwParam1, DWORD{LINE_EQUIPSTATECHANGE});
    EXPECT_EQ(equip.dwParam2, DWORD{LINEEQUIPSTATE_MINIMUM});
    DWORD state = 0, support = 0;
    ASSERT_EQ(lineGetEquipmentState(line_, &state, &support), 0);
    EXPECT_EQ(state, DWORD{LINEEQUIPSTATE_MINIMUM});

    LONG request = lineSetEquipmentState(line_, LINEEQUIPSTATE_FULL);
    ASSERT_GT(request, 0);
    // The order of these two lines matters: the new state is announced before the reply, and
    // NextOf would drop a state message it met while looking for the reply.
    EXPECT_EQ(NextOf(LINE_DEVSPECIFIC).dwParam2, DWORD{LINEEQUIPSTATE_FULL});
    EXPECT_EQ(NextOf(LINE_REPLY).dwParam1, DWORD(request));

    ASSERT_EQ(phone_.Set(proto::kPhoneSignal, 65535), 0u);
    LINEDEVSTATUS status{};
    status.dwTotalSize = 88;
    ASSERT_EQ(lineGetLineDevStatus(line_, &status), 0);
    EXPECT_EQ(status.dwSignalLevel, 65535u);

    LINEOPERATOR op{};
    ASSERT_EQ(lineGetCurrentOperator(line_, &op), 0);
    EXPECT_EQ(std::u16string(op.lpszLongName), u"Handheld Mobile");

    LINEGENERALINFO fixed{};
    fixed.dwTotalSize = 52;
    // This call serves only to learn dwNeededSize; the second one, with a record of that size,
    // brings the strings.
    ASSERT_EQ(lineGetGeneralInfo(line_, &fixed), 0);
    std::vector<unsigned char> record(fixed.dwNeededSize);
    auto* info = reinterpret_cast<LINEGENERALINFO*>(record.data());
    info->dwTotalSize = fixed.dwNeededSize;
    ASSERT_EQ(lineGetGeneralInfo(line_, info), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.data() +
                                                               info->dwSubscriberNumberOffset)),
              u"+15550100");
}

// A program's messages as short rows, with the calls named by the test: "CALLSTATE A ONHOLD",
// "REPLY 0", "DIGIT A 5 DTMF", "DEVSPECIFIC REGISTERSTATE 3".
class CallControls : public LineOnDevice {
  protected:
    // Messages up to and including the reply to request, which must be positive.
    std::vector<std::string> UntilReply(LONG request) {
        // Messages are taken one by one with Next and none is dropped, so an extra, missing or
        // misplaced message changes the rows that the test compares.
        std::vector<std::string> rows;
        EXPECT_GT(request, 0);
        for (int i = 0; i < 16; ++i) {
            LINEMESSAGE m = Next();
            if (m.dwMessageID == LINE_REPLY) {
                EXPECT_EQ(m.dwParam1, DWORD(request));
                // As a LONG, a line error code prints as a negative number; 0 means success.
                rows.push_back("REPLY " + std::to_string(LONG(m.dwParam2)));
                return rows;
            }
            rows.push_back(Describe(m));
        }
        ADD_FAILURE() << "no reply to request " << request;
        return rows;
    }
    std::string Describe(const LINEMESSAGE& m) {
        // count comes first because names_[...] alone would add an empty name for an unknown
        // handle. Such a call shows as "?".
        auto call = [&] { return names_.count(m.hDevice) ? names_[m.hDevice] : std::string("?"); };
        switch (m.dwMessageID) {
            case LINE_CALLSTATE: {
                const std::map<DWORD, std::string> states = {
                    {LINECALLSTATE_IDLE, "IDLE"},
                    {LINECALLSTATE_OFFERING, "OFFERING"},
                    {LINECALLSTATE_CONNECTED, "CONNECTED"},
                    {LINECALLSTATE_ONHOLD, "ONHOLD"},
                    {LINECALLSTATE_DISCONNECTED, "DISCONNECTED"}};
                auto state = states.find(m.dwParam1);
                // A state outside the table appears as its number, so the failing row still tells
                // what came.
                return "CALLSTATE " + call() + " " +
                       (state == states.end() ? std::to_string(m.dwParam1) : state->second);
            }
            case LINE_MONITORDIGITS:
                // dwParam1 holds the digit's character code, and the cast makes the string take it
                // as a character: 0x35 is added as "5".
                return "DIGIT " + call() + " " + char(m.dwParam1) +
                       (m.dwParam2 == LINEDIGITMODE_DTMF ? " DTMF" : " END");
            case LINE_GENERATE:
                return "GENERATED " + call() + " " + std::to_string(m.dwParam1);
            case LINE_DEVSPECIFIC:
                return std::string("DEVSPECIFIC ") +
                       (m.dwParam1 == LINE_REGISTERSTATE ? "REGISTERSTATE " : "OTHER ") +
                       std::to_string(m.dwParam2);
            default:
                return "MESSAGE " + std::to_string(m.dwMessageID) + " " +
                       std::to_string(m.dwParam1);
        }
    }
    // The next call the network offers, named for the rows.
    HCALL Arrives(const std::u16string& number, const std::string& name) {
        EXPECT_EQ(phone_.Incoming(number), 0u);
        // Both messages of the new call are taken here, so that the next UntilReply starts with an
        // empty queue.
        LINEMESSAGE offered = NextOf(LINE_CALLSTATE);
        EXPECT_EQ(offered.dwParam1, DWORD{LINECALLSTATE_OFFERING});
        EXPECT_EQ(Next().dwMessageID, DWORD{LINE_CALLINFO});
        names_[offered.hDevice] = name;
        return offered.hDevice;
    }

    void SetUp() override {
        LineOnDevice::SetUp();
        StartLine();
        // No rings: every message the rows expect comes from the request made.
        ASSERT_EQ(phone_.Set(proto::kPhoneRingPeriod, 0xFFFFFFFF), 0u);
    }

    std::map<DWORD, std::string> names_;
};

// Each function of the library carries its own call and value to the modem: a mix-up of the
// two calls of lineSwapHold, or of a line and a mode, shows as a wrong row.
TEST_F(CallControls, HoldSwapAndDigitsGoToTheCallsNamed) {
    const HCALL a = Arrives(u"+15550001", "A");
    EXPECT_EQ(UntilReply(lineAnswer(a, nullptr, 0)),
              (std::vector<std::string>{"CALLSTATE A CONNECTED", "REPLY 0"}));
    EXPECT_EQ(UntilReply(lineHold(a)), (std::vector<std::string>{"CALLSTATE A ONHOLD", "REPLY 0"}));
    EXPECT_EQ(UntilReply(lineUnhold(a)),
              (std::vector<std::string>{"CALLSTATE A CONNECTED", "REPLY 0"}));

    // Monitoring is switched on before the far side sends its digits. Each digit is a message of
    // its own, in the order sent.
    EXPECT_EQ(lineMonitorDigits(a, LINEDIGITMODE_DTMF), 0);
    ASSERT_EQ(phone_.RemoteDigits(u"5#"), 0u);
    EXPECT_EQ(Describe(Next()), "DIGIT A 5 DTMF");
    EXPECT_EQ(Describe(Next()), "DIGIT A # DTMF");
    // This returns 0 and not a request number, and its end is told by LINE_GENERATE, so UntilReply
    // does not fit here.
    EXPECT_EQ(lineGenerateDigits(a, LINEDIGITMODE_DTMF, u"12*", 0), 0);
    EXPECT_EQ(Describe(Next()), "GENERATED A " + std::to_string(LINEGENERATETERM_DONE));

    const HCALL b = Arrives(u"+15550002", "B");
    // A is put on hold before B is answered, which gives the swap below one active and one held
    // call.
    EXPECT_EQ(UntilReply(lineHold(a)), (std::vector<std::string>{"CALLSTATE A ONHOLD", "REPLY 0"}));
    EXPECT_EQ(UntilReply(lineAnswer(b, nullptr, 0)),
              (std::vector<std::string>{"CALLSTATE B CONNECTED", "REPLY 0"}));
    // The active call comes first and the held one second. One request moves both: B goes on hold,
    // A is connected, and a single reply follows.
    EXPECT_EQ(UntilReply(lineSwapHold(b, a)),
              (std::vector<std::string>{"CALLSTATE B ONHOLD", "CALLSTATE A CONNECTED", "REPLY 0"}));

    // The modem's own list must agree with the messages. After the swap B is held and A is not,
    // and only A has sent digits. The "5#" that A received does not count as sent.
    std::vector<proto::PhoneCallEntry> calls;
    ASSERT_TRUE(phone_.Calls(calls));
    ASSERT_EQ(calls.size(), 2u);
    for (const proto::PhoneCallEntry& call : calls) {
        const bool isA = call.handle == a;
        EXPECT_EQ(call.held, isA ? 0u : 1u) << names_[call.handle];
        EXPECT_EQ(proto::GetText(call.digitsSent), isA ? u"12*" : u"") << names_[call.handle];
    }
}

TEST_F(CallControls, MuteAndRegistrationAreAnsweredByReplies) {
    DWORD value = 0;
    // Muting changes no call and no registration, so the reply is the only row.
    EXPECT_EQ(UntilReply(lineSetMuteState(line_, LINEMUTESTATE_MUTED)),
              std::vector<std::string>{"REPLY 0"});
    ASSERT_EQ(lineGetMuteState(line_, &value), 0);
    EXPECT_EQ(value, DWORD{LINEMUTESTATE_MUTED});
    // An invalid mode is refused directly by an error, with no request number. A stray reply would
    // show up in the rows of the next request.
    EXPECT_EQ(lineSetMuteState(line_, 7), LONG(LINEERR_INVALPARAM));

    // The new status is announced before the reply, and the query afterwards must give the same
    // value.
    EXPECT_EQ(
        UntilReply(lineUnregister(line_)),
        (std::vector<std::string>{
            "DEVSPECIFIC REGISTERSTATE " + std::to_string(LINEREGSTATUS_UNREGISTERED), "REPLY 0"}));
    ASSERT_EQ(lineGetRegisterStatus(line_, &value), 0);
    EXPECT_EQ(value, DWORD{LINEREGSTATUS_UNREGISTERED});
    EXPECT_EQ(UntilReply(lineRegister(line_, LINEREGMODE_AUTOMATIC, nullptr, 0)),
              (std::vector<std::string>{
                  "DEVSPECIFIC REGISTERSTATE " + std::to_string(LINEREGSTATUS_HOME), "REPLY 0"}));
    ASSERT_EQ(lineGetRegisterStatus(line_, &value), 0);
    EXPECT_EQ(value, DWORD{LINEREGSTATUS_HOME});
}

TEST_F(LineOnDevice, SentTextMessagesReachTheOutbox) {
    SMS_HANDLE sms = 0;
    HANDLE ready = nullptr;
    // StartLine is not called: sending text messages needs no open line.
    ASSERT_EQ(SmsOpen(SMS_MSGTYPE_TEXT, SMS_MODE_SEND, &sms, &ready), S_OK);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);  // never blocks

    SMS_ADDRESS to{};
    to.smsatAddressType = SMSAT_NATIONAL;
    // 20 bytes are the nine characters of the number and its closing zero.
    std::memcpy(to.ptsAddress, u"+15551234", 20);
    TEXT_PROVIDER_SPECIFIC_DATA provider{};
    provider.psMessageClass = PS_MESSAGE_CLASS1;
    const std::u16string text = u"In a meeting";
    SMS_MESSAGE_ID id = 0;
    // The length is given in bytes without a closing zero: 12 characters make 24.
    ASSERT_EQ(SmsSendMessage(sms, nullptr, &to, nullptr, reinterpret_cast<const BYTE*>(text.data()),
                             DWORD(text.size() * 2), reinterpret_cast<const BYTE*>(&provider),
                             sizeof provider, SMSDE_OPTIMAL, SMS_OPTION_DELIVERY_NONE, &id),
              S_OK);
    EXPECT_EQ(id, 1u);
    // Three bytes end in the middle of a UTF-16 unit, so the text is refused.
    EXPECT_EQ(SmsSendMessage(sms, nullptr, &to, nullptr, reinterpret_cast<const BYTE*>(text.data()),
                             3, reinterpret_cast<const BYTE*>(&provider), sizeof provider,
                             SMSDE_OPTIMAL, 0, &id),
              SMS_E_INVALIDDATA);
    // Here only the size of the provider data is wrong, and that has an error code of its own.
    EXPECT_EQ(SmsSendMessage(sms, nullptr, &to, nullptr, nullptr, 0,
                             reinterpret_cast<const BYTE*>(&provider), 12, SMSDE_OPTIMAL, 0, &id),
              SMS_E_PROVIDERSPECIFICBUFFERWRONGSIZE);
    EXPECT_EQ(SmsClose(sms), S_OK);
    // The handle is no longer valid after the first close. The event is a separate handle, which
    // the program closes itself.
    EXPECT_EQ(SmsClose(sms), E_INVALIDARG);
    CloseHandle(ready);

    std::vector<proto::PhoneSmsEntry> outbox;
    ASSERT_TRUE(phone_.Outbox(outbox));
    // Three sends were tried, but the two refused ones leave nothing in the outbox.
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(proto::GetText(outbox[0].recipient), u"+15551234");
    EXPECT_EQ(proto::GetText(outbox[0].text), u"In a meeting");
}

// The data port of a connected call as the telephony library sets it up and reads it.
class DataPortOnDevice : public LineOnDevice {
  protected:
    void SetUp() override {
        LineOnDevice::SetUp();
        StartLine();
        ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
        call_ = NextOf(LINE_CALLSTATE).hDevice;
        ASSERT_GT(lineAnswer(call_, nullptr, 0), 0);
        // Only the connected state is awaited. The reply to lineAnswer may still be queued, so the
        // tests of this class look for messages with NextOf.
        ASSERT_EQ(NextOf(LINE_CALLSTATE).dwParam1, DWORD{LINECALLSTATE_CONNECTED});
    }
    // lineGetID "comm/datamodem": first the size it needs, then the port.
    HANDLE OpenPort() {
        std::vector<unsigned char> record(24);
        auto* id = reinterpret_cast<VARSTRING*>(record.data());
        id->dwTotalSize = 24;
        // The first record is too small for the answer, yet the call succeeds and reports the size
        // it needs.
        EXPECT_EQ(lineGetID(0, 0, call_, LINECALLSELECT_CALL, id, u"comm/datamodem"), 0);
        EXPECT_GT(id->dwNeededSize, 24u);
        record.assign(id->dwNeededSize, 0);
        id = reinterpret_cast<VARSTRING*>(record.data());
        id->dwTotalSize = static_cast<DWORD>(record.size());
        EXPECT_EQ(lineGetID(0, 0, call_, LINECALLSELECT_CALL, id, u"comm/datamodem"), 0);
        // The record holds the port as a 32-bit value at a byte offset. memcpy reads it whatever
        // its alignment, and uintptr_t widens it to the size of a HANDLE. The caller closes the
        // port.
        DWORD handle = 0;
        std::memcpy(&handle, record.data() + id->dwStringOffset, sizeof handle);
        return reinterpret_cast<HANDLE>(uintptr_t{handle});
    }
    HCALL call_ = 0;
};

TEST_F(DataPortOnDevice, BytesTravelBothWaysWithTheLibrarysSettings) {
    HANDLE port = OpenPort();
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // The current settings are read first, so fields that are not changed below keep their values.
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.BaudRate = CBR_9600;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    ASSERT_TRUE(SetCommState(port, &dcb));
    // An interval of MAXDWORD with both read totals at 0 makes a read return at once with whatever
    // has arrived. A write may take 10 ms for each byte plus 1000 ms, so 1030 ms for three bytes.
    COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 10, 1000};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    COMMTIMEOUTS read{};
    ASSERT_TRUE(GetCommTimeouts(port, &read));
    EXPECT_EQ(read.WriteTotalTimeoutConstant, 1000u);
    // The mask is set before any data is sent, so the arrival counts as an event for
    // WaitCommEvent.
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));

    char buffer[1024];
    // A start value other than 0 shows that ReadFile really wrote the count.
    DWORD got = 99;
    ASSERT_TRUE(ReadFile(port, buffer, sizeof buffer, &got, nullptr));  // nothing yet: at once
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(phone_.DataSend("CONNECT 9600"), 0u);
    DWORD events = 0;
    ASSERT_TRUE(WaitCommEvent(port, &events, nullptr));
    EXPECT_EQ(events, DWORD{EV_RXCHAR});
    std::string arrived;
    // The 12 characters may come in several pieces. The loop stops when all are there, or when a
    // read fails or brings nothing.
    while (arrived.size() < 12 && ReadFile(port, buffer, sizeof buffer, &got, nullptr) && got) {
        arrived.append(buffer, got);
    }
    EXPECT_EQ(arrived, "CONNECT 9600");

    // The other direction: what the program writes to the port is what the far side receives.
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port, "ATH", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    std::string received;
    ASSERT_EQ(phone_.DataReceived(received), 0u);
    EXPECT_EQ(received, "ATH");
    EXPECT_TRUE(CloseHandle(port));
}

TEST_F(DataPortOnDevice, ClosingThePortEndsAWaitingWaitCommEventAtOnce) {
    HANDLE port = OpenPort();
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    // The start values are the opposite of what is expected, so the checks pass only if the
    // reader's call really failed and set them.
    std::atomic<BOOL> waited{TRUE};
    std::atomic<DWORD> error{0};
    std::thread reader([&] {
        DWORD events = 0;
        waited = WaitCommEvent(port, &events, nullptr);
        // The last error is kept per thread, so it has to be read in the thread whose call failed.
        error = GetLastError();
    });
    // The reader may or may not have begun to wait; either way the close ends it.
    EXPECT_TRUE(CloseHandle(port));
    // A close that did not end the wait would leave the test hanging here.
    reader.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(error, DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(DataPortOnDevice, TheEndOfTheCallEndsThePort) {
    HANDLE port = OpenPort();
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    DWORD events = 0;
    // No data will come any more, so the wait must fail instead of blocking.
    EXPECT_FALSE(WaitCommEvent(port, &events, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BROKEN_PIPE});
    char buffer[16];
    DWORD got = 0;
    EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &got, nullptr));
    // The handle outlives the call and still has to be closed. The error then changes from a
    // broken pipe, meaning an open port without a call, to an invalid handle.
    EXPECT_TRUE(CloseHandle(port));
    EXPECT_FALSE(GetCommMask(port, &events));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(DataPortOnDevice, OnlyAConnectedCallHasAPortOfClassCommDatamodem) {
    VARSTRING id{};
    id.dwTotalSize = sizeof id;
    // Each check differs from the request that works in OpenPort by one thing: the device class,
    // then the way of selecting, then the state of the call.
    EXPECT_EQ(lineGetID(0, 0, call_, LINECALLSELECT_CALL, &id, u"wave/out"),
              LONG(LINEERR_INVALDEVICECLASS));
    EXPECT_EQ(lineGetID(0, 0, call_, LINECALLSELECT_LINE, &id, u"comm/datamodem"),
              LONG(LINEERR_INVALCALLSELECT));
    // The call still exists while on hold, but its port is available only while it is connected.
    ASSERT_GT(lineHold(call_), 0);
    ASSERT_EQ(NextOf(LINE_CALLSTATE).dwParam1, DWORD{LINECALLSTATE_ONHOLD});
    EXPECT_EQ(lineGetID(0, 0, call_, LINECALLSELECT_CALL, &id, u"comm/datamodem"),
              LONG(LINEERR_INVALCALLSTATE));
}

class LineWithoutPhone : public LineOnDevice {
  protected:
    LineWithoutPhone() : LineOnDevice("nophone") {}
};

TEST_F(LineWithoutPhone, HasNoLineDevices) {
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
    DWORD version = TAPI_CURRENT_VERSION;
    ASSERT_EQ(lineInitializeEx(&app_, nullptr, nullptr, u"test", &devices_, &version, &params), 0);
    EXPECT_EQ(devices_, 0u);
    LINEDEVCAPS caps{};
    caps.dwTotalSize = sizeof caps;
    // With zero devices even the first device number, 0, is out of range.
    EXPECT_EQ(lineGetDevCaps(app_, 0, TAPI_VERSION2_0, 0, &caps), LONG(LINEERR_BADDEVICEID));
    // The network's side refuses as well: there is no phone to call.
    EXPECT_EQ(phone_.Incoming(u"+15551234"), DWORD{ERROR_INVALID_PARAMETER});
}

}  // namespace
